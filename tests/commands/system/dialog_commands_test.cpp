// The dialog commands: without a terminal every dialog is cancelled at once
// and a message box prints its text; on a pseudo-terminal the prompts take
// a typed answer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "tests/kit/script_fixture.h"
#include "tests/platform/terminal_session.h"

namespace {

// Standard input at its end for the length of a test.
class DialogsWithoutTerminal : public ScriptTest {
protected:
    void SetUp() override {
        saved_ = fd_redirect_start(0, "/dev/null");
        ASSERT_GE(saved_, 0);
        platform_keyboard_reset();
    }
    void TearDown() override {
        fd_redirect_stop(0, saved_);
        platform_keyboard_reset();
    }

private:
    int saved_ = -1;
};

TEST_F(DialogsWithoutTerminal, MessageBoxPrintsAndAnswersItsDefaultButton) {
    expectScriptCases({
        {"msgbox Hello", 0, "1", "Hello\r\n"},  // no title: the text alone
        {"msgbox Hello Title", 0, "1", "Title: Hello\r\n"},
        {"msgbox Hi - 4", 0, "7", "Hi\r\n"},         // Yes and No, no title: No
        {"msgbox Hi Ask 0x21", 0, "1", "Ask: Hi\r\n"},  // not a decimal number: flags 0, OK
        {"msgbox Hi Ask 33", 0, "2", "Ask: Hi\r\n"},    // OK and Cancel: Cancel
        {"msgbox {}", 0, "0", ""},                      // no box for an empty text
        {"msgbox {} Title 4", 0, "0", ""},
        {"msgbox", 6, "", nullptr},
    });
    // The title is cut at 64 characters.
    std::string long_title(70, 't');
    ScriptOutcome r = run("msgbox text " + long_title);
    EXPECT_EQ(r.output, std::string(64, 't') + ": text\r\n");
}

TEST_F(DialogsWithoutTerminal, DialogsAreCancelled) {
    expectScriptCases({
        {"inputbox", 0, "", ""},
        {"inputbox Name: Title default -password -x 10 -y -5 -w 300 -h 2", 0, "", ""},
        {"inputbox - - -", 0, "", ""},
        {"get_folder -title Pick -initdir /tmp -flags 1", 0, "", ""},
        {"get_fileopen *.txt,*.log Open . 4", 0, "", ""},
        // The command word chooses the dialog: get_fileopen in any letter
        // case opens, any other name saves (and so gives the default name).
        {"alias Get_FileOpen get_fileopen; Get_FileOpen - - - - name.txt", 0, "", ""},
        {"alias pick get_fileopen; pick - - - - name.txt", 0, "name.txt", ""},
        {"get_filesave", 0, "", ""},
        // A cancelled save dialog gives its default name.
        {"get_filesave - - - - out.txt", 0, "out.txt", ""},
        {"get_filesave *.txt Save /tmp -1 out.txt", 0, "out.txt", ""},
    });
}

TEST_F(DialogsWithoutTerminal, InputboxRefusesUnknownOptions) {
    for (const char* script : {"inputbox -q", "inputbox Name: -width 5"}) {
        YarelScript s;
        EXPECT_EQ(s.run(script).status, 1) << script;
        EXPECT_EQ(s.var("::errorMsg").substr(0, 27), "inputbox: Unknown option '-") << script;
    }
    YarelScript s;
    s.run("inputbox -q");
    EXPECT_EQ(s.var("::errorMsg"), "inputbox: Unknown option '-q' at level 0 in root\r\n");
}

// The prompts on a pseudo-terminal: a typed answer is the result.
class DialogsOnTerminal : public ScriptTest {
protected:
    TerminalSession terminal;
    void SetUp() override {
        if (!terminal.start()) GTEST_SKIP() << "no pseudo-terminal";
    }
    void TearDown() override { terminal.stop(); }
    // Evaluates a script while keys arrive once prompt has been shown.
    ScriptOutcome answer(const std::string& script, const std::string& prompt, const std::string& keys) {
        std::string seen;
        std::thread typist([&] {
            terminal.read_until(seen, prompt, 1, 50);
            pty_session_send(&terminal.pty, keys.data(), keys.size());
        });
        ScriptOutcome r;
        r.status = yarelEval(interp(), script.c_str(), 0);
        typist.join();
        r.result = yarelResultText(interp());
        r.output = seen + pty_session_read(&terminal.pty, 50);
        return r;
    }
};

TEST_F(DialogsOnTerminal, TypedAnswers) {
    ScriptOutcome r = answer("inputbox {Your name:} Greeting", "Your name:", "Ann\r");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "Ann");
    EXPECT_NE(r.output.find("Greeting"), std::string::npos) << r.output;

    r = answer("inputbox Code: - 12", "Code:", "3\r");
    EXPECT_EQ(r.result, "123");  // the default text is edited

    r = answer("inputbox Secret: - - -password", "Secret:", "pw\r");
    EXPECT_EQ(r.result, "pw");
    EXPECT_EQ(r.output.find("pw"), std::string::npos) << r.output;

    r = answer("inputbox Name:", "Name:", "x\x1b");
    EXPECT_EQ(r.result, "");  // Escape cancels

    r = answer("get_filesave *.txt Save /data - out.txt", "File name:", "\r");
    EXPECT_EQ(r.result, "/data/out.txt");

    r = answer("get_fileopen *.txt,*.log Open /data", "File name:", "in.log\r");
    EXPECT_EQ(r.result, "/data/in.log");
    EXPECT_NE(r.output.find("*.txt, *.log, All Files (*.*)"), std::string::npos) << r.output;

    r = answer("get_folder -title Where -initdir /srv", "Where", "\r");
    EXPECT_EQ(r.result, "\\srv");
}

}  // namespace
