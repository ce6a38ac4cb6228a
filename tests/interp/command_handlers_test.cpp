// Every built-in command of a fresh interpreter runs a handler of its own:
// no two names share one, apart from the few listed here with the command
// whose handler they share. The source check (scripts/
// check_command_handlers.py) holds the handlers' names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interp/registry.h"
#include "tests/kit/script_fixture.h"

namespace {

// The commands that still share a handler, each with the command whose
// handler it runs.
const std::map<std::string, std::string> handlerSharers = {
    {"=", "set"},
    {"variable", "set"},
    {"args", "list"},
};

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

}  // namespace
