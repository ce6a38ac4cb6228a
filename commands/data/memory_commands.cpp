/*
 * Script commands that turn variables into addresses and addresses back into values, manage raw
 * blocks, and cast numbers. Addresses travel as integer text in the interpreter's result, so a
 * handler first parses a word or a variable's value into an integer, then asks the memory registry
 * whether the bytes lie in memory this interpreter may touch, and only then reads or writes.
 * Handlers look a word up as a variable name before taking it as an address. Refused accesses and
 * C++ exceptions end in the same fault report, while wrong words give an ordinary command error.
 * The table at the end binds the names to the handlers.
 */
#include "commands/data/memory_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/data/memory_registry.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace {


// Only converts the number; the bytes behind it may be touched only after yarelFindMemory has
// accepted the whole range.
const void* pointer_of(uint64_t address) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(address)); }

// The types that ofaddress and ofaddressb refuse to dereference. A structure member
// (YAREL_VAR_FIELD) is not among them and passes.
bool is_container(const yarelVar* v) {
    return v->type == YAREL_VAR_ARRAY || v->type == YAREL_VAR_STRUCT || v->type == YAREL_VAR_VARIANT;
}

// The access fault of a command: reported through the catch-all report,
// the result emptied, status 1.
int refused(yarelInterp* interp, const char* where, const char* detail) {
    kit::set_result(interp, "");
    yarelReportException(where, detail);
    return YAREL_ERROR;
}

// Shows the address as it was parsed, not the word typed: a variable holding -5 is reported as
// '-5' and not by its name.
int invalid_address(yarelInterp* interp, char** argv, int64_t address) {
    return kit::command_error(interp, "%s: %s address '%s'", argv[0], "Invalid", kit::int_text(address).c_str());
}

// Gives the address of the variable's record, not of its value. ofaddress can therefore take the
// number, read the value pointer at the start of the record and arrive at the text.
int yarelCommandAddressOf(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v) return kit::command_error(interp, "%s: '%s' not found", argv[0], argv[1]);
    if (v->is_constant) return kit::command_error(interp, "%s: Can't return the address of const '%s'", argv[0], argv[1]);
    kit::set_result_int(interp, static_cast<int64_t>(reinterpret_cast<intptr_t>(v)));
    return YAREL_OK;
}

// "addressofb name" and "strptr name": the address of the variable's value
// (a structure's or member's own text).
int value_address(yarelInterp* interp, char** argv) {
    YAREL_MARK_POSITION();
    try {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return kit::command_error(interp, "%s: '%s' not found or not handled", argv[0], argv[1]);
        if (v->is_constant)
            return kit::command_error(interp, "%s: Can't return the address of const '%s'", argv[0], argv[1]);
        // For these two types the result is the stored text itself and no address; a null value
        // gives an empty result.
        if (v->type == YAREL_VAR_STRUCT || v->type == YAREL_VAR_FIELD) {
            kit::set_result(interp, v->val ? v->val : "");
            return YAREL_OK;
        }
        // A null value gives 0. The number goes stale when the value is replaced, since
        // yarelStoreValueBytes frees the old text and installs a new allocation, so a script has
        // to ask again after a store.
        kit::set_result_int(interp, static_cast<int64_t>(reinterpret_cast<intptr_t>(v->val)));
        return YAREL_OK;
    } catch (...) {
        return refused(interp, "yarelCommandAddressOfb", nullptr);
    }
}

int yarelCommandAddressOfb(yarelInterp* interp, int, char** argv, void*) { return value_address(interp, argv); }
int yarelCommandStrptr(yarelInterp* interp, int, char** argv, void*) { return value_address(interp, argv); }

// Reads text through an address, in one step or two. A variable flagged as a pointer holds the
// address of the text itself. Any other variable, or a plain number, holds the address of a
// pointer to the text, which is the form addressof returns.
int yarelCommandOfAddress(yarelInterp* interp, int, char** argv, void*) {
    YAREL_MARK_POSITION();
    try {
        int64_t address = 0;
        bool pointer = false;
        int32_t length = 0;
        // The name wins over the number: if a variable called 4096 exists, its value is used and
        // not the address 4096.
        if (yarelVar* v = yarelGetVar(interp, argv[1], -1)) {
            if (is_container(v))
                return kit::command_error(interp, "%s: Can't dereference struct or array '%s'", argv[0], argv[1]);
            address = kit::read_atoi64(v->val ? v->val : "");
            pointer = v->is_pointer != 0;
            length = v->size;
        } else {
            address = kit::read_atoi64(argv[1]);
        }
        // Zero and negative values stop here, before the casts to unsigned below would turn a
        // negative one into a huge address.
        if (address <= 0) return invalid_address(interp, argv, address);
        std::string text;
        if (pointer) {
            // A positive size of the variable caps the text: with size 5, ten letters at the
            // address give the first five. Size 0 sets no cap, and the text then ends at its
            // terminator or at the end of the registered memory.
            if (!yarelReadMemoryText(interp, static_cast<uint64_t>(address), length > 0 ? static_cast<size_t>(length) : 0,
                                     &text))
                return refused(interp, "yarelCommandOfAddress", "dereferencing");
        } else {
            // The address holds a pointer to text (a variable record begins
            // with its value's pointer).
            uint64_t target = 0;
            // All bytes of the stored pointer must lie in one readable entry. Variable records are
            // offered for reading, so an address from addressof passes while the variable lives.
            if (!yarelFindMemory(interp, static_cast<uint64_t>(address), sizeof(void*), MemoryAccess::read))
                return refused(interp, "yarelCommandOfAddress", "dereferencing");
            uintptr_t stored = 0;
            // Copied bytewise because a script may pass an address that is not aligned for a
            // pointer.
            memcpy(&stored, pointer_of(static_cast<uint64_t>(address)), sizeof stored);
            target = stored;
            // The pointer just read is checked in its turn. A null one, as in the record of a
            // variable without a value, is refused because the registry rejects address 0.
            if (!yarelReadMemoryText(interp, target, 0, &text))
                return refused(interp, "yarelCommandOfAddress", "dereferencing");
        }
        kit::set_result(interp, text);
        return YAREL_OK;
    } catch (...) {
        return refused(interp, "yarelCommandOfAddress", "dereferencing");
    }
}

// The signed integer of 1, 2, 4 or 8 bytes, lowest byte first.
int64_t read_signed(const unsigned char* p, int bytes) {
    // Building from the last byte down makes the result independent of the host's byte order. The
    // narrowing casts then extend the sign: the two bytes FE FF become 0xFFFE and return -2.
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    switch (bytes) {
    case 1: return static_cast<int8_t>(v);
    case 2: return static_cast<int16_t>(v);
    case 4: return static_cast<int32_t>(v);
    default: return static_cast<int64_t>(v);
    }
}

// ---- malloc, free, memcpy, memset ----

int invalid_arguments(yarelInterp* interp, char** argv) {
    return kit::command_error(interp, "%s: %s argument(s)", argv[0], "Invalid");
}

// The one report for both a refused address and a caught exception in malloc, free, memcpy and
// memset.
int memory_fault(yarelInterp* interp) { return refused(interp, "yarelCommandMemory", "Heap or pointer exception"); }

// A size below 1 and a failed allocation give the same error. The block belongs to the
// interpreter's registry, and the script holds just its address, until free or
// yarelReleaseInterpMemory gives it back.
int memoryMalloc(yarelInterp* interp, int, char** argv) {
    const int32_t size = kit::read_atol(argv[1]);
    void* block = size > 0 ? yarelAllocateBlock(interp, static_cast<size_t>(size)) : nullptr;
    if (!block) return kit::command_error(interp, "%s: %s argument '%s'", argv[0], "Invalid", argv[1]);
    kit::set_result_int(interp, static_cast<int64_t>(reinterpret_cast<intptr_t>(block)));
    return YAREL_OK;
}

// The operand is the first word other than -var, so the flag may stand before or after it. Without
// the flag the operand is the address; with it, the name of the variable holding the address.
int memoryFree(yarelInterp* interp, int argc, char** argv) {
    const bool by_var = kit::has_word(argc, argv, 1, "-var");
    const char* operand = nullptr;
    for (int i = 1; i < argc && !operand; ++i)
        if (strcmp(argv[i], "-var") != 0) operand = argv[i];
    int64_t address = 0;
    if (operand && by_var) {
        yarelVar* v = yarelGetVar(interp, operand, -1);
        if (!v) {
            yarelReportError(interp, "%s: Variable '%s' not found\r\n", argv[0], operand);
            return YAREL_ERROR;
        }
        // A variable of another type leaves the address at 0 and so ends in the bad argument error
        // below.
        if (v->type == YAREL_VAR_AUTO) address = kit::read_atoi64(v->val ? v->val : "");
    } else if (operand) {
        address = kit::read_atoi64(operand);
    }
    if (address <= 0) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "free: Bad argument");
    }
    // Only a live block that malloc gave out goes back to the heap.
    if (!yarelFreeBlock(interp, static_cast<uint64_t>(address))) return memory_fault(interp);
    // Cleared only after a successful free, so that a second free through the same variable meets
    // address 0 instead of the stale one.
    if (by_var) set_var(interp, operand, "0", -1);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int memoryMemcpy(yarelInterp* interp, int argc, char** argv) {
    const uint64_t dst = static_cast<uint64_t>(kit::read_atoi64(argv[1]));
    const uint64_t src = static_cast<uint64_t>(kit::read_atoi64(argv[2]));
    const int32_t len = kit::read_atol(argv[3]);
    const bool terminate = argc > 4 && strcmp(argv[4], "-t") == 0;
    // With -t the length includes the terminator and must be at least 2: a length of 6 copies 5
    // bytes and writes a zero as the sixth.
    if (dst == 0 || src == 0 || len <= (terminate ? 1 : 0))
        return kit::command_error(interp, "%s: Error in arguments", argv[0]);
    const size_t copied = static_cast<size_t>(terminate ? len - 1 : len);
    // Both ranges are checked before the first byte moves, so a refusal leaves the destination
    // untouched. The destination must hold the full length, the source only the bytes really
    // copied.
    if (!yarelFindMemory(interp, dst, static_cast<size_t>(len), MemoryAccess::write) ||
        !yarelFindMemory(interp, src, copied, MemoryAccess::read))
        return memory_fault(interp);
    unsigned char* to = static_cast<unsigned char*>(const_cast<void*>(pointer_of(dst)));
    // Source and destination may overlap inside one block, which memcpy would not allow.
    memmove(to, pointer_of(src), copied);
    if (terminate) to[copied] = 0;
    kit::set_result_int(interp, len);
    return YAREL_OK;
}

int memoryMemset(yarelInterp* interp, int, char** argv) {
    const int32_t count = kit::read_atol(argv[3]);
    if (count <= 0) return invalid_arguments(interp, argv);
    // Only the first character of the word counts; an empty word fills with zero bytes.
    const unsigned char fill = static_cast<unsigned char>(argv[2][0]);
    if (yarelVar* v = yarelGetVar(interp, argv[1], -1)) {
        if (v->type != YAREL_VAR_AUTO || !v->val) return invalid_arguments(interp, argv);
        // The fill stays inside the value: at most its stored bytes, then
        // the terminator.
        size_t n = yarelValueBytes(v);
        const size_t cap = yarelValueCapacity(v);
        // Keeps one byte for the terminator: a value of 8 bytes in an allocation of 8 is filled up
        // to 7.
        if (cap && n >= cap) n = cap - 1;
        // A smaller count also shortens the text, since the terminator goes right behind the fill:
        // "abcdef" filled with x for 3 becomes "xxx". A larger count is cut to the value's length,
        // though the result still reports the count asked for.
        if (static_cast<size_t>(count) < n) n = static_cast<size_t>(count);
        yarelValueChanged(v->val);
        memset(v->val, fill, n);
        v->val[n] = '\0';
        yarelSyncLinks(v);
        kit::set_result_int(interp, count);
        return YAREL_OK;
    }
    const int64_t address = kit::read_atoi64(argv[1]);
    if (address <= 0) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s: Address %s not found", argv[0], argv[1]);
    }
    // On a raw address nothing is shortened: the whole count must fit in one writable entry or no
    // byte is written, and no terminator is added.
    if (!yarelFindMemory(interp, static_cast<uint64_t>(address), static_cast<size_t>(count), MemoryAccess::write))
        return memory_fault(interp);
    memset(const_cast<void*>(pointer_of(static_cast<uint64_t>(address))), fill, static_cast<size_t>(count));
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

// Runs one of the memory commands when its words are enough (else "Invalid
// argument(s)"), a fault of the heap or of a pointer turned into the report.
int memory_command(yarelInterp* interp, int argc, char** argv, int (*op)(yarelInterp*, int, char**),
                   bool words_enough) {
    // The count is tested before op runs because the operations index argv without testing it
    // themselves. The try block encloses the call, so an exception from any of them becomes the
    // memory fault.
    YAREL_MARK_POSITION();
    try {
        if (words_enough) return op(interp, argc, argv);
        return invalid_arguments(interp, argv);
    } catch (...) {
        return memory_fault(interp);
    }
}

// Passes true because memoryFree copes with a missing operand itself: the address stays 0 and
// gives its bad argument error.
int yarelCommandFree(yarelInterp* interp, int argc, char** argv, void*) {
    return memory_command(interp, argc, argv, memoryFree, true);
}
int yarelCommandMalloc(yarelInterp* interp, int argc, char** argv, void*) {
    return memory_command(interp, argc, argv, memoryMalloc, argc >= 2);
}
int yarelCommandMemcpy(yarelInterp* interp, int argc, char** argv, void*) {
    return memory_command(interp, argc, argv, memoryMemcpy, argc >= 4);
}
// Exactly three operands; unlike memcpy, extra words are refused.
int yarelCommandMemset(yarelInterp* interp, int argc, char** argv, void*) {
    return memory_command(interp, argc, argv, memoryMemset, argc == 4);
}

// ---- sizeof and the casts ----

int yarelCommandSizeof(yarelInterp* interp, int, char** argv, void*) {
    // Any word not listed, int and long included, gives 4. float counts 8 like double, matching
    // the casts, which treat both as the same real.
    const char* type = argv[1];
    int size = 4;
    if (kit::equals_nocase(type, "char") || kit::equals_nocase(type, "byte")) size = 1;
    else if (kit::equals_nocase(type, "short")) size = 2;
    else if (kit::equals_nocase(type, "float") || kit::equals_nocase(type, "double") ||
             kit::equals_nocase(type, "int64"))
        size = 8;
    kit::set_result_int(interp, size);
    return YAREL_OK;
}

// What a cast makes of the integer: a width and whether it is signed, the
// whole 64 bits, or a real.
enum class CastKind { Char, UChar, Short, UShort, Long, ULong, Unsigned, Signed, Real };

// "char value" ... "double value": the value read as an integer (or a real)
// and cut to the cast's width.
int cast_command(yarelInterp* interp, char** argv, CastKind kind) {
    // The prefix decides how the word is read: an unknown one is an error, a decimal word goes
    // through read_atoi64, and other prefixes through read_prefixed64.
    const char* word = argv[1];
    const number_prefix prefix = prefix_of_number(word);
    int64_t v = 0;
    if (prefix == number_prefix::unknown) return kit::command_error(interp, "%s: Unknown type %s", argv[0], word);
    if (prefix == number_prefix::decimal) v = kit::read_atoi64(word);
    else kit::read_prefixed64(word, &v);
    // Masking is done on the unsigned form, where a negative value has defined bits. From 200,
    // char gives -56 and uchar 200; from 300 both give 44; from -1, ulong gives 4294967295 and
    // unsigned 18446744073709551615.
    const uint64_t u = static_cast<uint64_t>(v);
    switch (kind) {
        case CastKind::Char: kit::set_result_int(interp, static_cast<int8_t>(u & 0xFF)); break;
        case CastKind::UChar: kit::set_result_int(interp, static_cast<int64_t>(u & 0xFF)); break;
        case CastKind::Short: kit::set_result_int(interp, static_cast<int16_t>(u & 0xFFFF)); break;
        case CastKind::UShort: kit::set_result_int(interp, static_cast<int64_t>(u & 0xFFFF)); break;
        case CastKind::Long: kit::set_result_int(interp, static_cast<int32_t>(u & 0xFFFFFFFFu)); break;
        case CastKind::ULong: kit::set_result_uint(interp, u & 0xFFFFFFFFu); break;
        case CastKind::Unsigned: kit::set_result_uint(interp, u); break;
        case CastKind::Signed: kit::set_result_int(interp, v); break;
        case CastKind::Real:
            // A decimal word is read afresh as a real, because v holds only an integer; a prefixed
            // word is converted from v.
            kit::set_result_real(interp, prefix != number_prefix::decimal ? static_cast<double>(v) : kit::read_atof(word), "%.15f");
            break;
    }
    return YAREL_OK;
}

int yarelCommandChar(yarelInterp* interp, int, char** argv, void*) { return cast_command(interp, argv, CastKind::Char); }
int yarelCommandUchar(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::UChar);
}
int yarelCommandShort(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Short);
}
int yarelCommandUshort(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::UShort);
}
int yarelCommandLong(yarelInterp* interp, int, char** argv, void*) { return cast_command(interp, argv, CastKind::Long); }
int yarelCommandUlong(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::ULong);
}
int yarelCommandUnsigned(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Unsigned);
}
int yarelCommandUint(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Unsigned);
}
// Keeps all 64 bits, as wide and signed do; of the signed casts, long is the one that cuts to 32.
// 5000000000 stays whole here, while long gives 705032704.
int yarelCommandInt(yarelInterp* interp, int, char** argv, void*) { return cast_command(interp, argv, CastKind::Signed); }
int yarelCommandWide(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Signed);
}
int yarelCommandSigned(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Signed);
}
int yarelCommandFloat(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Real);
}
int yarelCommandDouble(yarelInterp* interp, int, char** argv, void*) {
    return cast_command(interp, argv, CastKind::Real);
}

}  // namespace

// Reads a little-endian signed integer at the address a variable holds, or, when the word names no
// variable, the text at the address the word spells. It checks the word count itself, since it is
// also called directly and not only through the table.
int yarelCommandOfAddressb(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc < 2) return yarelArityError(interp, argc, argv);
    try {
        int width = 4;
        if (argc > 2) {
            const int32_t w = kit::read_atol(argv[2]);
            // Zero and negative widths count as 1.
            width = w > 0 ? w : 1;
        }
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) {
            const int64_t address = kit::read_atoi64(argv[1]);
            if (address <= 0) return kit::command_error(interp, "%s: '%s' resolves to NULL address", argv[0], argv[1]);
            std::string text;
            // The width plays no part on this path: the result is text up to its terminator or the
            // end of the entry.
            if (!yarelReadMemoryText(interp, static_cast<uint64_t>(address), 0, &text))
                return refused(interp, "yarelCommandOfAddressb", "bad pointer?");
            kit::set_result(interp, text);
            return YAREL_OK;
        }
        if (v->is_constant) return kit::command_error(interp, "%s: Can't dereference const '%s'", argv[0], argv[1]);
        if (is_container(v))
            return kit::command_error(interp, "%s: Can't dereference '%s' as struct member, variant or array element",
                                      argv[0], argv[1]);
        const int64_t address = kit::read_atoi64(v->val ? v->val : "");
        if (address < 0) return invalid_address(interp, argv, address);
        // A null pointer in a variable is no error here and gives an empty result, whereas a
        // negative address is reported.
        if (address == 0) {
            kit::set_result(interp, "");
            return YAREL_OK;
        }
        // Other widths round down to 1, 2, 4 or 8: 3 reads 2 bytes, 7 reads 4 and 100 reads 8, so
        // raw never overflows.
        const int bytes = width <= 1 ? 1 : width <= 3 ? 2 : width <= 7 ? 4 : 8;
        if (!yarelFindMemory(interp, static_cast<uint64_t>(address), static_cast<size_t>(bytes), MemoryAccess::read))
            return refused(interp, "yarelCommandOfAddressb", "bad pointer?");
        unsigned char raw[8];
        memcpy(raw, pointer_of(static_cast<uint64_t>(address)), static_cast<size_t>(bytes));
        kit::set_result_int(interp, read_signed(raw, bytes));
        return YAREL_OK;
    } catch (...) {
        return refused(interp, "yarelCommandOfAddressb", "bad pointer?");
    }
}

// Handlers that read argv[1] untested rely on the minimum of 2 in their row. free, malloc, memcpy
// and memset start at 1 because memory_command or memoryFree deals with missing words. The null
// row ends the table.
const yarelCommandSpec yarelMemoryCommands[] = {
    {"addressof", yarelCommandAddressOf, 2, 2},
    {"addressofb", yarelCommandAddressOfb, 2, 2},
    {"char", yarelCommandChar, 2, -1},
    {"double", yarelCommandDouble, 2, -1},
    {"float", yarelCommandFloat, 2, -1},
    {"free", yarelCommandFree, 1, -1},
    {"int", yarelCommandInt, 2, -1},
    {"long", yarelCommandLong, 2, -1},
    {"malloc", yarelCommandMalloc, 1, -1},
    {"memcpy", yarelCommandMemcpy, 1, -1},
    {"memset", yarelCommandMemset, 1, -1},
    {"ofaddress", yarelCommandOfAddress, 2, -1},
    {"ofaddressb", yarelCommandOfAddressb, 2, -1},
    {"short", yarelCommandShort, 2, -1},
    {"signed", yarelCommandSigned, 2, -1},
    {"sizeof", yarelCommandSizeof, 2, 2},
    {"strptr", yarelCommandStrptr, 2, 2},
    {"uchar", yarelCommandUchar, 2, -1},
    {"uint", yarelCommandUint, 2, -1},
    {"ulong", yarelCommandUlong, 2, -1},
    {"unsigned", yarelCommandUnsigned, 2, -1},
    {"ushort", yarelCommandUshort, 2, -1},
    {"wide", yarelCommandWide, 2, -1},
    {nullptr, nullptr},
};
