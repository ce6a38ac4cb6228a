/*
 * Fills the shared yarelHooks record, through which the interpreter core reaches the libraries
 * layered above it. Command tables go in as one list of pointers, while single services such as
 * list sorting, dictionary conversion and struct access go in as separate handlers. A run of
 * argument-free yarelMark calls sits between two groups of these assignments. main does all this
 * before it initialises the interpreter and registers the core commands, so the hooks are in place
 * by the time a script is evaluated.
 */
#include "host/command_libraries.h"

#include "commands/system/plugin_loader.h"
#include "commands/data/format_commands.h"
#include "commands/data/list_access_commands.h"
#include "commands/data/list_building_commands.h"
#include "commands/data/list_queue_commands.h"
#include "commands/data/list_sorting.h"
#include "commands/data/number_conversion_commands.h"
#include "commands/data/numeric_commands.h"
#include "commands/data/random_commands.h"
#include "commands/system/clock_commands.h"
#include "commands/data/binary_commands.h"
#include "commands/data/data_state.h"
#include "commands/data/encoding_commands.h"
#include "commands/data/memory_commands.h"
#include "commands/data/memory_registry.h"
#include "commands/data/struct_commands.h"
#include "commands/data/string_commands.h"
#include "commands/data/text_overwrite_commands.h"
#include "commands/data/text_search_commands.h"
#include "commands/system/console_commands.h"
#include "commands/system/date_commands.h"
#include "commands/data/dictionary_commands.h"
#include "interp/expressions.h"
#include "interp/commands/loops.h"
#include "interp/commands/operators.h"
#include "commands/data/stack_commands.h"
#include "commands/data/text_store_commands.h"
#include "commands/system/http_commands.h"
#include "commands/system/os_commands.h"
#include "commands/system/cli_commands.h"
#include "commands/system/dialog_commands.h"
#include "commands/system/manual_commands.h"
#include "commands/system/filesystem_commands.h"
#include "commands/system/stream_commands.h"
#include "interp/hooks.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"
#include "interp/variables.h"
#include "support/windows_services.h"

// Command tables of the system and data libraries, in registration order.
static const yarelCommandSpec* const libraryTables[] = {
    yarelPluginCommands,
    yarelListAccessCommands,
    yarelListBuildCommands,
    yarelListQueueCommands,
    yarelListSortCommands,
    yarelConsoleCommands,
    yarelRandomCommands,
    yarelNumericCommands,
    yarelDateCommands,
    yarelClockCommands,
    yarelFormatCommands,
    yarelNumberConversionCommands,
    yarelOsCommands,
    yarelHttpCommands,
    yarelStoreCommands,
    yarelDictCommands,
    yarelStackCommands,
    yarelDialogCommands,
    yarelCliCommands,
    yarelManualCommands,
    yarelStreamCommands,
    yarelFilesystemCommands,
    yarelEncodingCommands,
    yarelBinaryCommands,
    yarelStructCommands,
    yarelMemoryCommands,
    yarelStringCommands,
    yarelTextSearchCommands,
    yarelTextOverwriteCommands,
    nullptr,
};

// Each assignment overwrites one field of a global record, so the handlers belong to the whole
// process and not to one interpreter. A new library needs its table in the list above, before the
// closing nullptr, and a hook here if the core must call it directly.
void yarelInstallCommandLibraries() {
    // Stores the address of the list, not a copy. The array is static, so the pointer stays valid
    // after this function returns, and its nullptr entry marks the end because no count is passed
    // along.
    yarelHooks.commandTables = libraryTables;
    // Adapter between two signatures: the hook passes plain ints, while the four options are
    // narrowed to 16 bits for yarelSortList. Option values must fit that range, since 65536 would
    // arrive as 0.
    yarelHooks.sortList = [](const char* text, int order, int nocase, int integer, int real) {
        return yarelSortList(text, static_cast<int16_t>(order), static_cast<int16_t>(nocase),
                             static_cast<int16_t>(integer), static_cast<int16_t>(real));
    };
    yarelHooks.compareIntegers = yarelSortCompareInt;
    yarelHooks.exec = yarelExecUnknownWord;
    yarelHooks.pumpMessages = pump_messages;
    yarelHooks.dictToList = yarelDictToList;
    yarelHooks.dictToKeptText = yarelDictToKeptText;
    yarelMarkListReaders();
    yarelMarkDictReaders();
    yarelMarkStringReaders();
    yarelMarkSortReaders();
    yarelMarkJoinSplitReaders();
    yarelMarkListEditors();
    yarelMarkStepCommandsGapKeeping();
    yarelMarkMathLentKeeping();
    yarelMarkExprLentKeeping();
    yarelMarkForeachReader();
    yarelMarkSetLentKeeping();
    yarelHooks.stackCommand = yarelCommandStack;
    yarelHooks.streamWrite = yarelStreamWrite;
    yarelHooks.structItem = yarelStructItem;
    yarelHooks.structSet = yarelStructSet;
    yarelHooks.resolveStructMember = resolveStructMember;
    yarelHooks.structCommand = yarelCommandStruct;
    yarelHooks.releaseInterp = yarelReleaseInterpMemory;
    yarelHooks.commandLine = yarelCliHook;
    yarelHooks.run = yarelCommandRun;
    yarelHooks.startProgram = yarelResetDataStateForRun;
    yarelHooks.help = yarelCommandHelp;
}
