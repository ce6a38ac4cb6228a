// The plug-in loader: the command `lib`, the process-wide table of loaded
// plug-in libraries, and the routine table handed to every plug-in (declared
// in commands/system/yarel_plugin.h, the interface a plug-in sees).
//
// On this system a plug-in is a shared library NAME.so. A name without an
// extension gets ".so"; a ".dll" extension (any letter case) is read as
// ".so", so scripts written with the Windows name of a plug-in find it. A
// bare name is looked for in the program's folder, then by the system's
// library search (never the current folder unless it is named).
#pragma once

#include "commands/system/yarel_plugin.h"
#include "interp/yarel_records.h"

// One loaded plug-in: its module name (file name without folder and
// extension, letter case as given; a heap string) and its library handle.
struct yarelPluginModule {
    char* name;
    void* module;
};

// The module table, shared by every interpreter of the process; read by the
// plug-in tests and by code that reports the loaded plug-ins.
int yarelPluginModuleCount();
// Entry i (0-based), or null outside the table.
const yarelPluginModule* yarelPluginModuleAt(int i);
// Index of the first entry whose name equals name without regard to ASCII
// letter case, or -1.
int yarelPluginFindModule(const char* name);

// Closes every library of the table and empties it, without calling any of
// their exports. Only for a process (or a test) whose interpreters hold no
// command of a plug-in any more: their handlers would point at closed code.
// Called by the test fixtures between tests.
void yarelPluginCloseAll();

// The family's registration table, `lib` (host/command_libraries.cpp
// registers it).
extern const yarelCommandSpec yarelPluginCommands[];
