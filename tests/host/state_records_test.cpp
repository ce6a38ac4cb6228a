// The layers' state records: each reset puts back what scripts left in its
// layer (open streams and their numbering, the text store, the clipboard,
// the command-line stack), so that one case never sees another's state.
#include <gtest/gtest.h>

#include <string>

#include "commands/data/data_state.h"
#include "commands/system/system_state.h"
#include "interp/interp_state.h"
#include "platform/platform_state.h"
#include "support/support_state.h"
#include "tests/kit/temp_folder.h"

namespace {

class StateRecordsTest : public TempFolderTest {};

TEST_F(StateRecordsTest, SystemResetClosesStreamsAndStartsTheirCountAgain) {
    ASSERT_EQ(run("set h [open a.txt w]").result, "1");
    ASSERT_EQ(run("open b.txt w").result, "2");
    yarelResetSystemState();
    EXPECT_EQ(run("catch {close $h}").result, "1");  // the stream is gone
    EXPECT_EQ(run("set h [open c.txt w]; puts $h x; close $h; set h").result, "1");
}

TEST_F(StateRecordsTest, SystemResetForgetsTheCommandLinePrompt) {
    yarelSystemState.cli.prompt_format[0] = 'X';
    yarelSystemState.cli.history.push_back("puts hi");
    yarelResetSystemState();
    EXPECT_STREQ(yarelSystemState.cli.prompt_format, "$u@$h$s$k$g");
    EXPECT_TRUE(yarelSystemState.cli.history.empty());
}

TEST_F(StateRecordsTest, DataResetEmptiesTheStoreAndFreesMallocBlocks) {
    ASSERT_EQ(run("store add hello; store length").result, "5");
    ASSERT_EQ(run("malloc 16").status, 0);
    ASSERT_FALSE(yarelDataState.interp_blocks.empty());
    yarelResetDataState();
    EXPECT_TRUE(yarelDataState.interp_blocks.empty());
    EXPECT_EQ(run("store length").result, "0");
}

TEST_F(StateRecordsTest, SupportResetEmptiesTheProgramsClipboard) {
#ifdef _WIN32
    GTEST_SKIP() << "on Windows the clipboard is the system's, which no reset of the program empties";
#endif
    ASSERT_EQ(run("clipboard set hello").result, "1");
    supportResetState();
    EXPECT_EQ(run("clipboard isempty").result, "1");
}

TEST_F(StateRecordsTest, ProcessResetEmptiesTheCommandLineStackAndKeepsTheHooks) {
    const yarelHookTable before = yarelHooks;
    ASSERT_EQ(yarelTraceStackPush("puts hi"), 1);
    yarelResetProcessState();
    EXPECT_EQ(yarelTraceStackDepth(), 0);
    EXPECT_EQ(yarelHooks.run, before.run);
    EXPECT_EQ(yarelHooks.commandTables, before.commandTables);
}

TEST(StateRecords, PlatformResetPutsTheLastErrorAndRandStateBack) {
    platform_state.last_error_code = 5;
    platform_state.crt_state = 99;
    platform_reset_state();
    EXPECT_EQ(platform_state.last_error_code, 0u);
    EXPECT_EQ(platform_state.crt_state, 1u);
}

}  // namespace
