#include "host/command_libraries.h"

#include "commands/system/plugin_loader.h"
#include "interp/hooks.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"

// Command tables of the system and data libraries, in registration order.
static const yarelCommandSpec* const libraryTables[] = {
    yarelPluginCommands,
    nullptr,
};

void yarelInstallCommandLibraries() {
    yarelHooks.commandTables = libraryTables;
    yarelHooks.convertNumberLiterals = yarelConvertNumberLiterals;
    yarelHooks.preprocess = yarelPreprocess;
}
