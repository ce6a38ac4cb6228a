// `store`: the forms chosen by the words left after -size and -var, the
// not-found messages, the order and writing of `list`, and `clear`.
#include <gtest/gtest.h>

#include <string>

#include "commands/data/text_store_commands.h"
#include "tests/kit/script_fixture.h"

namespace {

class StoreTest : public ScriptTest {
protected:
    void SetUp() override { yarelStoreClear(); }
    void TearDown() override { yarelStoreClear(); }
};

TEST_F(StoreTest, FormsByWordsLeft) {
    // Each row runs on one store, in order: the store lives for the process.
    struct Row {
        const char* script;
        int status;
        const char* result;
    };
    const Row rows[] = {
        {"store length", 0, "0"},                // empty table
        {"store get", 0, ""},                    // empty table
        {"store exists", 0, "0"},
        {"store add hello", 0, ""},              // unnamed entry
        {"store add { world}", 0, ""},
        {"store exists", 0, "1"},
        {"store exists {}", 0, "1"},             // an empty name is the unnamed entry
        {"store add log one", 0, ""},
        {"store add log ,two", 0, ""},
        {"store length log", 0, "7"},
        {"store peek log", 0, "one,two"},
        {"store exists log", 0, "1"},
        {"store exists nolog", 0, "0"},
        {"store list", 0, "{} 11 log 7"},
        {"store get", 0, "hello world"},          // taken out: the entry goes
        {"store exists", 0, "0"},
        {"store GET log", 0, "one,two"},          // subcommands compare without case
        {"store list", 0, ""},
        {"store add a b c", 1, ""},               // 5 words left: no form
        {"store list x", 1, ""},
        {"store add", 1, ""},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = run(r.script);
        EXPECT_EQ(out.status, r.status) << r.script;
        if (r.status == 0) {EXPECT_EQ(out.result, r.result) << r.script;}
    }
    EXPECT_EQ(var("::errorMsg"), "store: Syntax error 'add' at level 0 in root\r\n");
}

TEST_F(StoreTest, NotFoundMessagesDifferByForm) {
    ASSERT_EQ(run("store add other x").status, 0);
    struct Row {
        const char* script;
        const char* message;
    };
    const Row rows[] = {
        {"store get nosuch", "store: Object not found\r\n"},
        {"store peek nosuch", "store: object not found\r\n"},
        {"store length nosuch", "store: Object not found at level 0 in root\r\n"},
        {"store get", "store: Object not found\r\n"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(run(r.script).status, 1) << r.script;
        EXPECT_EQ(var("::errorMsg"), r.message) << r.script;
    }
    EXPECT_EQ(run("store exists other").result, "1");
}

TEST_F(StoreTest, OptionsComeAfterTheOtherWordsAndDoNotCount) {
    // -var and -size take two words each from the count that picks the form.
    EXPECT_EQ(run("store add n abc -size 10").status, 0);
    EXPECT_EQ(run("store add n def -size 5000 -var ignored").status, 0);
    EXPECT_EQ(run("store get n -var v").status, 0);
    EXPECT_EQ(var("v"), "abcdef");
    EXPECT_EQ(run("store exists n").result, "0");
    // -var with no word after it is a word of its own: here the name.
    ASSERT_EQ(run("store add keep x").status, 0);
    EXPECT_EQ(run("store get -var").status, 1);
    EXPECT_EQ(run("store add x -var").status, 0);  // 4 words: add name text
    EXPECT_EQ(run("store get x").result, "-var");
}

TEST_F(StoreTest, SmallChunkPeekAndLengthSeeTheCurrentChunkOnly) {
    // The smallest chunk is 1,024 characters; past it the text moves out of
    // the chunk, and peek and length see only what the chunk holds now.
    std::string piece(1000, 'x');
    ASSERT_EQ(run("store add big " + piece + " -size 1").status, 0);
    ASSERT_EQ(run("store add big " + std::string(30, 'y')).status, 0);
    EXPECT_EQ(run("store length big").result, "6");
    EXPECT_EQ(run("store peek big").result, "yyyyyy");
    EXPECT_EQ(run("store list").result, "big 6");
    ScriptOutcome whole = run("store get big");
    EXPECT_EQ(whole.result, piece + std::string(30, 'y'));
}

TEST_F(StoreTest, GetIntoVariables) {
    ASSERT_EQ(run("store add t1 first").status, 0);
    ASSERT_EQ(run("set plain old").status, 0);
    EXPECT_EQ(run("store get t1 -var plain").status, 0);
    EXPECT_EQ(var("plain"), "first");

    // A variable of another type takes nothing and the text stays stored.
    ASSERT_EQ(run("store add t2 second").status, 0);
    ASSERT_EQ(run("array set arr {a 1}").status, 0);
    ScriptOutcome refused = run("store get t2 -var arr");
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(run("store exists t2").result, "1");
    EXPECT_EQ(run("store get t2").result, "second");
}

TEST_F(StoreTest, ListWritesNamesWithBlanksInBraces) {
    ASSERT_EQ(run("store add {my log} abc").status, 0);
    ASSERT_EQ(run("store add x").status, 0);
    ASSERT_EQ(run("store add second 12").status, 0);
    EXPECT_EQ(run("store list").result, "{my log} 3 {} 1 second 2");
    EXPECT_EQ(run("store get {my log}").result, "abc");
    EXPECT_EQ(run("store list").result, "{} 1 second 2");
}

TEST_F(StoreTest, ClearEmptiesTheTableAndGivesZero) {
    ASSERT_EQ(run("store add a 1").status, 0);
    ASSERT_EQ(run("store add b 2").status, 0);
    EXPECT_EQ(run("store clear").result, "0");
    EXPECT_EQ(run("store list").result, "");
    EXPECT_EQ(run("store exists a").result, "0");
    // The store outlives an interpreter: what one adds, the next one finds.
    ASSERT_EQ(run("store add keep me").status, 0);
    restart();
    EXPECT_EQ(run("store get keep").result, "me");
    EXPECT_EQ(run("store").status, YAREL_STOP);
}

}  // namespace
