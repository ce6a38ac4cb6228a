// Shared helpers of the core's command families.
#include <gtest/gtest.h>

#include <string>

#include "interp/command_util.h"
#include "interp/registry.h"
#include "tests/kit/script_fixture.h"

namespace {

// Answers "ended" when the word after the last one is a null entry, as the
// evaluator passes words.
int report_word_end(yarelInterp* interp, int argc, char** argv, void*) {
    yarelSetResult(interp, argv[argc] == nullptr ? "ended" : "open", 0);
    return YAREL_OK;
}

TEST(CommandUtil, RunCommandEndsTheWordsWithANullEntry) {
    YarelScript script;
    ASSERT_EQ(yarelRegisterCommand(script.interp(), "word_end", report_word_end, nullptr, 0), 0);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"word_end"}, std::vector<std::string>{"word_end", "a", "b c"}}) {
        EXPECT_EQ(command_util::run_command(script.interp(), words), YAREL_OK);
        EXPECT_EQ(yarelResultText(script.interp()), std::string("ended"));
        EXPECT_EQ(command_util::run_handler(script.interp(), report_word_end, words), YAREL_OK);
        EXPECT_EQ(yarelResultText(script.interp()), std::string("ended"));
    }
    EXPECT_EQ(command_util::run_command(script.interp(), {"no_such_command_here"}), -1);
}

}  // namespace
