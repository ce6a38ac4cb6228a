#include "host/command_libraries.h"

#include "interp/hooks.h"

// Command tables of the system and data libraries, in registration order.
static const yarelCommandSpec* const libraryTables[] = {
    nullptr,
};

void yarelInstallCommandLibraries() {
    yarelHooks.commandTables = libraryTables;
}
