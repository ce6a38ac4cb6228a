// Pointers and raw memory: addressof, addressofb (also strptr), ofaddress,
// ofaddressb, malloc, free, memcpy, memset, sizeof and the C-type casts
// char, uchar, short, ushort, int, long, ulong, signed, unsigned, uint,
// wide, float and double.
//
// Every address a script passes in is checked against the memory the
// interpreter handed out (commands/data/memory_registry.h) before it is
// touched; anything else is refused as the command's access fault.
#pragma once

#include "interp/yarel_records.h"

// The ofaddressb command; `struct ofaddressb` calls it with the words from
// the subcommand on.
int yarelCommandOfAddressb(yarelInterp* interp, int argc, char** argv, void* privdata);

extern const yarelCommandSpec yarelMemoryCommands[];
