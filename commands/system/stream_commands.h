// The stream commands (open, close, flush, eof, gets, read, rewind, tell),
// the file-content commands (filesize, writefile, readfile, input_csv) and
// the `file` command with its subcommands.
//
// Streams are named by handles: non-zero decimal numbers that `open` hands
// out and `close` takes back. A number names a stream only from its `open`
// to its `close`; every command refuses any other number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interp/yarel_records.h"

// Writes len bytes of text to the stream of handle: 1 written, 0 when the
// handle names no open stream or the write failed. The console commands'
// `puts` writes to stream handles through this (yarelHooks.streamWrite,
// filled by the host's command libraries).
int yarelStreamWrite(int32_t handle, const char* text, size_t len);

extern const yarelCommandSpec yarelStreamCommands[];
