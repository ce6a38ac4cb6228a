// Every built-in command of a fresh interpreter runs a handler of its own:
// no two names share one, apart from the few listed here with the command
// whose handler they share. The source check (scripts/
// check_command_handlers.py) holds the handlers' names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interp/registry.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// The commands that still share a handler, each with the command whose
// handler it runs (none at present).
const std::map<std::string, std::string> handlerSharers = {};

class CommandHandlers : public ScriptTest {};

TEST_F(CommandHandlers, EachBuiltInCommandHasItsOwnHandler) {
    std::map<yarelCmdHandler, std::vector<std::string>> names_of;
    int built_in = 0;
    for (int i = 0; i < interp()->command_count; ++i) {
        const yarelCmd& cmd = interp()->commands[i];
        if (cmd.flags & 1) continue;
        ++built_in;
        ASSERT_NE(cmd.handler, nullptr) << cmd.name;
        names_of[cmd.handler].emplace_back(cmd.name);
    }
    EXPECT_EQ(built_in, 433);
    for (const auto& [handler, names] : names_of) {
        if (names.size() == 1) continue;
        // A shared handler: every name but one must be listed as handlerSharers
        // the handler of that one.
        int own = 0;
        for (const std::string& name : names) {
            auto listed = handlerSharers.find(name);
            if (listed == handlerSharers.end()) {
                ++own;
                continue;
            }
            bool partner_there = false;
            for (const std::string& other : names) partner_there = partner_there || other == listed->second;
            EXPECT_TRUE(partner_there) << name << " is listed as handlerSharers the handler of " << listed->second;
        }
        std::string all;
        for (const std::string& name : names) all += " " + name;
        EXPECT_EQ(own, 1) << "one handler under the names" << all;
    }
}

TEST_F(CommandHandlers, TheListedSharersStillShare) {
    for (const auto& [name, partner] : handlerSharers) {
        const yarelCmd* a = yarelGetCommand(interp(), name.c_str());
        const yarelCmd* b = yarelGetCommand(interp(), partner.c_str());
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->handler, b->handler) << name << " has a handler of its own now: take it off the list";
    }
}

// Commands that work alike run one worker, and each handler hands it what
// its command does: an alias of such a command does what the command does,
// whatever its own name, and its messages show the name typed.
TEST(CommandHandlerWorkers, AnAliasDoesWhatItsCommandDoes) {
    expectScriptCases({
        {"alias down decr; set n 5; down n", 0, "4", nullptr},
        {"alias back --; set n 5; back n", 0, "4", nullptr},
        {"alias up ++; set n 5; up n", 0, "6", nullptr},
        {"alias same eq; same a a", 0, "1", nullptr},
        {"alias before lt; before a b", 0, "1", nullptr},
        {"alias samecase eqi; samecase A a", 0, "1", nullptr},
        {"alias firstn eqn; firstn abc abd 2", 0, "1", nullptr},
        {"alias othern nen; othern abc abd 3", 0, "1", nullptr},
        {"alias flip ~; flip 0", 0, "-1", nullptr},
        {"alias notx !; notx 0", 0, "1", nullptr},
        {"alias digits is_digit; digits 123", 0, "1", nullptr},
        {"alias spaces is_space; spaces a", 0, "0", nullptr},
        {"alias least min; least 3 1 2", 0, "1", nullptr},
        {"alias most max; most 3 1 2", 0, "3", nullptr},
        {"alias yes true; yes", 0, "1", nullptr},
        {"alias no false; no", 0, "0", nullptr},
        {"alias truth bool; truth", 0, "false", nullptr},
        {"alias signb sbool; signb 1", 0, "-1", nullptr},
        {"alias byte char; byte 300", 0, "44", nullptr},
        {"alias word ushort; word -1", 0, "65535", nullptr},
        {"alias real double; real 1.5", 0, "1.500000000000000", nullptr},
        {"alias skip continue; set k 0; foreach i {1 2 3} {skip; incr k}; set k", 0, "0", nullptr},
        {"alias leave break; set k 0; foreach i {1 2 3} {incr k; leave}; set k", 0, "1", nullptr},
        {"alias lastat strstrr; lastat abcabc b", 0, "5", nullptr},
    });
}

TEST(CommandHandlerWorkers, AnAliasMessageShowsTheNameTyped) {
    expectErrorMessages({
        {"alias least min; least 1 &q2", "least: Unknown type &q2 at level 0 in root\r\n"},
        {"alias down decr; set x &z; down x", "down: Unknown type &z at level 0 in root\r\n"},
        {"alias flip ~; flip abc", "flip: Invalid argument 'abc' (expected a number) at level 0 in root\r\n"},
        {"alias grab malloc; grab 0", "grab: Invalid argument '0' at level 0 in root\r\n"},
    });
}

}  // namespace
