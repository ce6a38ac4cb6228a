/*
 * Checks that installing the command libraries leaves a non-null table list in the hooks.
 */
#include <gtest/gtest.h>

#include "host/command_libraries.h"
#include "interp/hooks.h"

TEST(Hooks, InstallSetsTableList) {
    yarelInstallCommandLibraries();
    ASSERT_NE(yarelHooks.commandTables, nullptr);
}
