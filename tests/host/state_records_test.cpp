// The layers' state records: each reset puts back what scripts left in its
// layer (open streams and their numbering, the text store, the clipboard,
// the command-line stack), so that one case never sees another's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "commands/data/data_state.h"
#include "commands/system/system_state.h"
#include "interp/interp_layer_state.h"
#include "interp/interp_state.h"
#include "platform/os_version.h"
#include "platform/platform_state.h"
#include "platform/system_errors.h"
#include "support/support_state.h"
#include "tests/kit/temp_folder.h"

namespace {

// Cases that run scripts take run() and restart() from this fixture. The platform cases near the
// end are plain TESTs because they touch only the platform record and need no interpreter.
class StateRecordsTest : public TempFolderTest {};

TEST_F(StateRecordsTest, SystemResetClosesStreamsAndStartsTheirCountAgain) {
    // The variable h keeps the number 1 across the reset, since the interpreter is not restarted
    // here. That leaves a stale number to try below.
    ASSERT_EQ(run("set h [open a.txt w]").result, "1");
    ASSERT_EQ(run("open b.txt w").result, "2");
    yarelResetSystemState();
    // catch gives 1 when the script inside it fails. This must run before the next open, which
    // takes number 1 again and would make $h name a live stream.
    EXPECT_EQ(run("catch {close $h}").result, "1");  // the stream is gone
    // The closing "set h" makes the stream number the script's result, and the stream is closed by
    // then.
    EXPECT_EQ(run("set h [open c.txt w]; puts $h x; close $h; set h").result, "1");
}

TEST_F(StateRecordsTest, SystemResetForgetsTheCommandLinePrompt) {
    // Changing one character is enough to make the prompt differ from the default text that is
    // compared after the reset.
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

TEST_F(StateRecordsTest, DataResetForgetsLrandsLastDraw) {
    // The first draw may land on index 0 or 1. The second draws from a list of one, so its result
    // is x and the index left behind is 0 on every run.
    ASSERT_EQ(run("lrand {x y} -norepeat; lrand {x} -norepeat").result, "x");
    ASSERT_EQ(yarelDataState.lrand_last_index, 0);
    yarelResetDataState();
    // No list element has index -1, so it cannot be confused with the 0 left by the draw above.
    EXPECT_EQ(yarelDataState.lrand_last_index, -1);
}

// Whether any slot of a table of a record's part holds something.
template <class Slots, class Holds>
bool any_slot(const Slots& slots, Holds holds) {
    // std::begin and std::end let this take built-in arrays as well as containers. An empty range
    // gives false, which counts as holding nothing.
    return std::any_of(std::begin(slots), std::end(slots), holds);
}

// Each kept part of the interpreter layer: a script that makes the part
// hold something, and whether it holds something. The process reset empties
// every part (freeing what it held), and the script then gives the same
// result again from an empty part in a fresh interpreter.
TEST_F(StateRecordsTest, ProcessResetEmptiesTheInterpreterLayersKeptParts) {
    // This has to be a reference: the checks below read the live record both before and after the
    // reset, and a copy would show neither change.
    const yarelInterpLayerState& s = yarelInterpLayer;
    struct PartCase {
        const char* part;
        const char* script;
        const char* result;
        std::function<bool()> holds;
    };
    // The result is that of a script's last command: with a at 3, 3 * 2 - (1 + 3) gives 2, and 4 +
    // 2 * 3 gives 10. The link registry is measured by buckets, not entries, because removing an
    // entry does not shrink a hash table. Its baseline is a newly built record, since an empty
    // table's bucket count depends on the library and need not be 0.
    const PartCase cases[] = {
        {"the word pool", "set a 1", "1",
         [&] { return any_slot(s.eval.words_pool, [](const yarelEvalWordStore* w) { return w != nullptr; }); }},
        {"the stack measure", "set a 1", "1", [&] { return s.eval.stack_allowance != 0; }},
        {"the token cache", "proc t {} {set x 1}; t; t; t", "1",
         [&] { return s.token_cache.slots != nullptr && s.token_cache.total_bytes > 0; }},
        {"the compiled expressions", "set a 3; expr $a * 2 - (1 + $a); expr $a * 2 - (1 + $a)", "2",
         [&] { return !s.expr.compiled.programs.empty(); }},
        {"the kept programs", "expr 5 + 2 * 3; expr 4 + 2 * 3", "10",
         [&] { return any_slot(s.expr.kept_programs, [](const yarelKeptProgram& k) { return k.kept; }); }},
        {"the shape cache", "expr 7 - 2 * 3", "1",
         [&] { return any_slot(s.expr.shape_cache, [](const yarelShapeEntry& e) { return !e.shape.empty(); }); }},
        {"the list indexes", "for {set i 0} {< $i 40} {incr i} {lappend l abcdefgh}; llength $l", "40",
         [&] { return s.value_cache.used > 0; }},
        {"the kept dictionary texts", "dict set d k v; llength $d", "2", [&] { return !s.value_cache.kept.empty(); }},
        {"the known lengths", "set t abc; append t def; set t", "abcdef",
         [&] { return any_slot(s.variables.known_lengths, [](const yarelKnownLength& k) { return k.val; }); }},
        {"the spare variable records", "proc q {a b} {return $b}; q 1 2; set v 2; unset v; q 1 2", "2",
         [&] { return s.variables.spare_count > 0; }},
        {"the spare call frames", "proc q {a b} {return $b}; q 1 2", "2",
         [&] { return s.procedures.spare_frame_count > 0; }},
        {"the variable records kept with the spare call frames", "proc q {a b} {return $b}; q 1 2", "2",
         [&] {
             // The slot is taken by reference because its address tells its position. Only the
             // first spare_frame_count slots count: with a count of 1, just slot 0 is looked at,
             // whatever the later ones contain.
             return any_slot(s.procedures.spare_frames, [&](const yarelSpareFrame& f) {
                 return &f < s.procedures.spare_frames + s.procedures.spare_frame_count && f.kept_vars != nullptr;
             });
         }},
        {"the link registry's table", "set x 1; upvar 0 x y; unset y; set x", "1",
         [&] { return s.variables.link_registry.bucket_count() > yarelVariableState{}.link_registry.bucket_count(); }},
    };
    // A wrong first result ends the whole test, while a failed EXPECT lets the later parts still
    // be tried. The part's name in each message tells which case failed.
    for (const PartCase& c : cases) {
        ASSERT_EQ(run(c.script).result, c.result) << c.part;
        EXPECT_TRUE(c.holds()) << c.part << " holds nothing after " << c.script;
        yarelResetProcessState();
        // This is checked before the script runs again, because that run would fill the part once
        // more.
        EXPECT_FALSE(c.holds()) << c.part << " still holds something after the reset";
        // The second run needs new variables: if l still held its 40 elements, the lappend loop
        // would end at 80.
        restart();
        EXPECT_EQ(run(c.script).result, c.result) << c.part << " after the reset";
        restart();
    }
}

TEST_F(StateRecordsTest, ProcessResetKeepsTheReadOnlyMarksOfTheCommandLibraries) {
    const size_t marked = yarelInterpLayer.value_cache.read_only.size();
    // Without at least one mark beforehand, the comparison below could pass as 0 against 0.
    ASSERT_GT(marked, 0u);
    yarelResetProcessState();
    EXPECT_EQ(yarelInterpLayer.value_cache.read_only.size(), marked);
}

TEST_F(StateRecordsTest, SupportResetEmptiesTheProgramsClipboard) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the script below never sets the clipboard.
    GTEST_SKIP() << "on Windows the clipboard is the system's, which no reset of the program empties";
#endif
    ASSERT_EQ(run("clipboard set hello").result, "1");
    supportResetState();
    EXPECT_EQ(run("clipboard isempty").result, "1");
}

TEST_F(StateRecordsTest, ProcessResetEmptiesTheCommandLineStackAndKeepsTheHooks) {
    // This is a copy, so the checks below compare the hooks with their earlier values and not the
    // table with itself.
    const yarelHookTable before = yarelHooks;
    ASSERT_EQ(yarelTraceStackPush("puts hi"), 1);
    yarelResetProcessState();
    EXPECT_EQ(yarelTraceStackDepth(), 0);
    EXPECT_EQ(yarelHooks.run, before.run);
    EXPECT_EQ(yarelHooks.commandTables, before.commandTables);
}

TEST(StateRecords, PlatformResetPutsTheLastErrorAndRandStateBack) {
    platform_state.last_error_code = 5;
    // The expected value after the reset is 1, not 0, as C's rand starts as if seeded with 1 when
    // srand has not been called.
    platform_state.crt_state = 99;
    platform_reset_state();
    EXPECT_EQ(platform_state.last_error_code, 0u);
    EXPECT_EQ(platform_state.crt_state, 1u);
}

TEST(StateRecords, PlatformResetGivesTheSystemsVersionServicesBack) {
    // The table in use is noted first, so the test need not know which one the platform provides.
    const platform_version_services* own = platform_version_services_current();
    const platform_version_services fake = {nullptr, nullptr, true, nullptr, nullptr};
    // The table is held by address and fake is a local, so the reset has to come before this test
    // returns or the pointer would outlive it.
    platform_set_version_services(&fake);
    ASSERT_EQ(platform_version_services_current(), &fake);
    platform_reset_state();
    EXPECT_EQ(platform_version_services_current(), own);
}

#ifdef _WIN32
TEST(StateRecords, PlatformResetForgetsTheLastSystemErrorText) {
    // A code beyond the program's own table gets the system's text, kept in
    // the record until the next one.
    const char* text = platform_error_text(1460);  // ERROR_TIMEOUT
    ASSERT_NE(text, nullptr);
    // The record must hold a text first, or finding it empty after the reset would prove nothing.
    ASSERT_FALSE(platform_state.system_error_text.empty());
    platform_reset_state();
    EXPECT_TRUE(platform_state.system_error_text.empty());
}
#endif

}  // namespace
