#include "host/command_libraries.h"

#include "commands/system/plugin_loader.h"
#include "commands/data/format_commands.h"
#include "commands/data/list_sorting.h"
#include "commands/data/number_conversion_commands.h"
#include "commands/data/numeric_commands.h"
#include "commands/data/random_commands.h"
#include "commands/system/clock_commands.h"
#include "commands/system/console_commands.h"
#include "commands/system/date_commands.h"
#include "interp/hooks.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"

// Command tables of the system and data libraries, in registration order.
static const yarelCommandSpec* const libraryTables[] = {
    yarelPluginCommands,
    yarelListSortCommands,
    yarelConsoleCommands,
    yarelRandomCommands,
    yarelNumericCommands,
    yarelDateCommands,
    yarelClockCommands,
    yarelFormatCommands,
    yarelNumberConversionCommands,
    nullptr,
};

void yarelInstallCommandLibraries() {
    yarelHooks.commandTables = libraryTables;
    yarelHooks.sortList = [](const char* text, int order, int nocase, int integer, int real) {
        return yarelSortList(text, static_cast<int16_t>(order), static_cast<int16_t>(nocase),
                             static_cast<int16_t>(integer), static_cast<int16_t>(real));
    };
    yarelHooks.compareIntegers = yarelSortCompareInt;
}
