// The memory a script may reach through an address it gives, and the value
// buffers of byte-count variables. Used by the raw-memory, structure, binary
// data and encoding families.
//
// A script-given address is never trusted: a read or a write is made only
// when the whole range lies inside one live entry of what the interpreter
// handed out:
//   - blocks from `malloc` (the size asked for plus one byte), kept here for
//     each interpreter until `free` or the interpreter's end; read and write;
//   - structure blocks (a structure variable's address and size, as made by
//     the structure family); read and write;
//   - value buffers of variables: the stored bytes and their terminator may
//     be read, the stored bytes (not the terminator) written, and only those
//     of plain variables;
//   - variable records (what `addressof` gives); read only.
// Structure blocks, values and records are looked up in the interpreter's
// frames at the time of use: values move when they change, and structures
// come and go with their frames. Anything else is refused, and the caller
// reports it as the command's access fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "interp/yarel_records.h"

enum class MemoryAccess { read, write };

// One live entry: its first byte and the bytes the access may use.
struct MemorySpan {
    unsigned char* base = nullptr;
    size_t length = 0;
};

// True when [address, address + count) lies inside one live entry that
// allows the access; *span (when given) receives that entry. A count of 0
// needs address itself to lie inside an entry.
bool yarelFindMemory(yarelInterp* interp, uint64_t address, size_t count, MemoryAccess access,
                     MemorySpan* span = nullptr);

// The text at address: the bytes up to the first NUL, at most limit bytes
// (0: no limit), never past the end of the readable entry holding address.
// False when address lies in no readable entry.
bool yarelReadMemoryText(yarelInterp* interp, uint64_t address, size_t limit, std::string* out);

// A zeroed block of size + 1 bytes, recorded for the interpreter; null when
// it cannot be allocated.
void* yarelAllocateBlock(yarelInterp* interp, size_t size);
// Releases a block that yarelAllocateBlock gave this interpreter and that
// is still live; false (nothing released) for any other address.
bool yarelFreeBlock(yarelInterp* interp, uint64_t address);
// Blocks the interpreter holds now.
size_t yarelBlockCount(yarelInterp* interp);
// Frees every block of the interpreter (its teardown calls this).
void yarelReleaseInterpMemory(yarelInterp* interp);

// Records the block the structure family allocated for a structure; the
// block counts as live while a structure variable holds that address and
// size.
void yarelRecordStructBlock(const void* block, size_t size);

// ---- Value buffers ----

// The bytes a variable's value buffer can hold (its heap allocation); 0
// without a value.
size_t yarelValueCapacity(const yarelVar* var);
// The bytes a variable's value stores: its size field when that names a
// byte count the buffer really holds (a terminator at that place inside
// the allocation), else the length of its text. 0 without a value.
size_t yarelValueBytes(const yarelVar* var);
// Replaces the value of var (and of the plain variables its links reach) by
// count bytes followed by terminator zero bytes; the size field becomes
// count and the changed flag is set. False (nothing changed) when memory
// runs out or count does not fit the size field.
bool yarelStoreValueBytes(yarelVar* var, const void* bytes, size_t count, size_t terminator = 1);
