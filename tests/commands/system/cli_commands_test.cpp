// The interactive command line: lines fed through standard input (a file
// standing in for a pipe), the line editor on a pseudo-terminal, and the
// program text of load and run.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "commands/system/cli_commands.h"
#include "interp/options.h"
#include "platform/filesystem.h"
#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "platform/system_info.h"
#include "tests/kit/temp_folder.h"
#include "tests/platform/terminal_session.h"

namespace {

// Each test writes its input lines to a file and swaps that file in for descriptor 0, so the loop
// reads them as it would read a pipe. The file is written and opened under the same relative name,
// so this relies on the temporary folder being the current one.
class CliThroughPipe : public TempFolderTest {
protected:
    void TearDown() override {
        // Runs before the base class takes the folder away. A loaded program and a changed prompt
        // outlive the script that set them, and later tests expect "No script loaded" and the
        // default prompt.
        run("load -clear; prompt -reset");
        TempFolderTest::TearDown();
    }
    // Runs script with standard input reading input.
    ScriptOutcome with_input(const std::string& input, const std::string& script = "cli") {
        write_file("stdin.txt", input);
        // The keyboard layer is reset on both sides of the swap, so that nothing it holds about
        // one standard input is applied to the other.
        platform_keyboard_reset();
        int saved = fd_redirect_start(0, "stdin.txt");
        // A non-fatal check, because the ASSERT macros need a function that returns void.
        EXPECT_GE(saved, 0);
        ScriptOutcome r = run(script);
        fd_redirect_stop(0, saved);
        platform_keyboard_reset();
        return r;
    }
    static std::string user() {
        char name[256] = "";
        // A failed lookup gives the empty string, whatever the call left in the buffer;
        // PromptMacros has a separate expectation for that case.
        if (!platform_user_name(name, sizeof name)) name[0] = 0;
        return name;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CliThroughPipe, StatusLinesAndTheLastStatus) {
    // The first line ends in CRLF and the others in LF, and both forms must be read. The statuses
    // run: ok, error, error again for the empty line, ok, error, ok.
    ScriptOutcome r = with_input("set a 5\r\nerror boom\n\nputs [result]\nerror again\nputs [result -code]\n");
    EXPECT_EQ(r.status, 0) << r.output;  // the last non-empty result, "again", reads as 0
    EXPECT_TRUE(contains(r.output, "[0:ok]\r\n")) << r.output;
    // The error line, and the empty line after it showing that status again.
    size_t errors = 0;
    // Each match must run from the status line straight into the next prompt. Moving on by one
    // character is enough to avoid finding the same match twice.
    for (size_t pos = 0; (pos = r.output.find("[1:error]\r\n" + user() + "@ ", pos)) != std::string::npos; ++pos)
        ++errors;
    // One for boom, one for the empty line and one for again.
    EXPECT_EQ(errors, 3u) << r.output;
    // Plain result gives the word of the last status, "error", and not the message "boom"; with
    // -code it gives the number 1, checked next.
    EXPECT_TRUE(contains(r.output, "error\r\n[0:ok]")) << r.output;
    EXPECT_TRUE(contains(r.output, "1\r\n[0:ok]")) << r.output;
    EXPECT_EQ(var("a"), "5");
}

TEST_F(CliThroughPipe, ExitEndsTheLoopWithItsValue) {
    write_file("stdin.txt", "set x 1\nexit 3\nputs never\n");
    platform_keyboard_reset();
    int saved = fd_redirect_start(0, "stdin.txt");
    capture_output_start();
    // Called directly and not through run, because the test needs the loop's own return value. The
    // $g format makes the prompt a bare ">".
    int value = yarelRunCli(interp(), "", "$g");
    std::string out = capture_output_stop();
    fd_redirect_stop(0, saved);
    EXPECT_EQ(value, 3);
    // The line after exit is still waiting in the input, so this shows that the loop stopped at
    // exit and not at the end of the file.
    EXPECT_FALSE(contains(out, "never")) << out;
    EXPECT_FALSE(contains(out, "[5:")) << out;

    ScriptOutcome r = with_input("exit 0\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CliThroughPipe, EndOfInputEndsTheLoop) {
    ScriptOutcome r = with_input("puts hello\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.output, "hello\r\n[0:ok]\r\n")) << r.output;
    // The loop closes the line of its last, unanswered prompt, so whatever follows starts on a
    // line of its own.
    EXPECT_EQ(r.output.substr(r.output.size() - 2), "\r\n");

    r = with_input("");
    EXPECT_EQ(r.status, 0);
    // Fatal, because on shorter output size() - 4 would wrap round and substr would throw.
    ASSERT_GE(r.output.size(), 4u);
    EXPECT_EQ(r.output.substr(r.output.size() - 4), "> \r\n") << r.output;  // prompt, then the line break
    // Status lines open with a bracket, so without an input line no status is printed at all.
    EXPECT_EQ(r.output.find("["), std::string::npos) << r.output;
}

TEST_F(CliThroughPipe, InterpStartsTheCommandLineOnItsChild) {
    // y exists in the parent and -var y hands it to the child, where the second input line prints
    // it. The braces hold a script for the child to run before the lines are read.
    ScriptOutcome r = with_input("set inside 1\nputs [set y]\n", "set y 9; interp {set x 5} -var y");
    EXPECT_EQ(r.status, 1) << r.output;  // the child's last result was 9
    EXPECT_TRUE(contains(r.output, "9\r\n[0:ok]")) << r.output;
    EXPECT_EQ(var("inside"), "<unset>");  // the lines ran in the child

    r = with_input("", "interp");
    EXPECT_EQ(r.status, 0) << r.output;
    // Standard input is not redirected here: the exit in the child's own script has to end the
    // command before it asks for a line.
    r = run("interp {exit}");
    EXPECT_EQ(r.status, 0);
}

TEST_F(CliThroughPipe, LoadMessages) {
    // The line ends, blank and tab after the text are dropped on loading, so the size reported
    // below is the 11 bytes of "puts loaded".
    write_file("prog.tcl", "puts loaded\r\n\r\n \t");
    // Long enough for the size to need a thousands separator.
    std::string big(1234, 'a');
    write_file("big.tcl", big);
    // The order of the rows matters: each bare load reports what an earlier row left loaded. With
    // -quiet the "Loaded" line is missing, so the fourth row shows just the output of its second
    // load.
    const std::vector<ScriptCase> cases = {
        {"load", 0, "", "No script loaded\r\n"},
        {"load prog", 0, "", "Loaded prog.tcl OK 11 byte(s)\r\n"},
        {"load", 0, "", "prog.tcl - 11 byte(s)\r\n"},
        {"load big.tcl -quiet; load", 0, "", "big.tcl - 1,234 byte(s)\r\n"},
        {"load -clear; load", 0, "", "No script loaded\r\n"},
    };
    for (const ScriptCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.output, c.output) << c.script;
    }
    // A name without an extension gets .tcl, as the name in the message shows.
    ScriptOutcome r = run("load missing");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.output, "load: Error reading source file 'missing.tcl' at level 0")) << r.output;

    // A word after the file name is a variable that receives the text. The last table row cleared
    // the loaded program, so the load that follows can tell whether this one stored anything.
    r = run("load prog.tcl -quiet text; set text");
    EXPECT_EQ(r.result, "puts loaded");
    EXPECT_EQ(run("load").output, "No script loaded\r\n");  // the text went into the variable
}

TEST_F(CliThroughPipe, RunSetsTheArgumentVector) {
    // argc counts the script name as well: script.tcl, a and b make 3, and argv(0) repeats argv0.
    write_file("script.tcl", "puts \"argc=$argc argv0=$argv0 a0=$argv(0) a1=$argv(1) a2=$argv(2)\"\n"
                             "puts [info exists leftover]\n");
    ScriptOutcome r = run("set leftover 1; run script.tcl a b");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "argc=3 argv0=script.tcl a0=script.tcl a1=a a2=b\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "0\r\n")) << r.output;  // globals were cleared
    EXPECT_EQ(var("leftover"), "<unset>");

    // Without a file: the loaded program, argc 0.
    write_file("count.tcl", "puts \"argc=$argc\"");
    // The loaded text has no file name to pass on, so argc is 0 here and not 1.
    r = run("load count -quiet; run");
    EXPECT_EQ(r.output, "argc=0\r\n");
}

TEST_F(CliThroughPipe, RunFailuresAndTheirRecovery) {
    ScriptOutcome r = run("run");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "No script loaded\r\n");
    // The failure leaves no script marked as running.
    write_file("ok.tcl", "puts fine");
    // load is refused while a script counts as running (see ASourceLineMarksAScriptAsRunning), so
    // its success here shows that the failed run left no such mark.
    r = run("load ok.tcl");
    EXPECT_EQ(r.status, 0) << r.output;
    r = run("run");
    EXPECT_EQ(r.output, "fine\r\n");

    // A file that can't be loaded is a failure of run itself, with status 1 and a result text,
    // unlike the script error further down.
    r = run("run nothing.tcl");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "run: load program failed");

    write_file("bad.tcl", "error {went wrong}");
    r = run("run bad.tcl");
    EXPECT_EQ(r.status, 0);  // run itself succeeds and prints the failure
    EXPECT_TRUE(contains(r.output, "went wrong\r\n")) << r.output;
}

TEST_F(CliThroughPipe, ASourceLineMarksAScriptAsRunning) {
    write_file("x.tcl", "load other.tcl\nrun\n");
    write_file("other.tcl", "puts other");
    // The blanks and the bracket in front of source must not hide it. The load inside x.tcl is
    // refused, while the same command typed on the next line is at the top level again.
    ScriptOutcome r = with_input("  [source x.tcl]\nload other.tcl\n");
    EXPECT_TRUE(contains(r.output, "load: Command is only available from the CLI at level 0")) << r.output;
    EXPECT_TRUE(contains(r.output, "Loaded other.tcl OK 10 byte(s)")) << r.output;  // the next line may
}

TEST_F(CliThroughPipe, RunInsideRunIsBlocked) {
    // The script runs itself, so without the block the calls would nest without end.
    write_file("inner.tcl", "run inner.tcl");
    ScriptOutcome r = run("run inner.tcl");
    EXPECT_TRUE(contains(r.output, "run: A script is running. [run] is blocked. [run] is a CLI command"))
        << r.output;
}

TEST_F(CliThroughPipe, BackslashNoteWhileEscapeIsOff) {
    // The doubled backslash is C++ spelling: the command line receives a single backslash followed
    // by t.
    ScriptOutcome r = with_input("option escape off\nputs {a\\tb}\n");
    EXPECT_TRUE(contains(r.output, "Note: Backslash escapes are disabled in the CLI with autoexec ON + escape OFF\n"))
        << r.output;
    // The same line without the option gives no note, so the off setting of the first command line
    // must not carry over into this one.
    r = with_input("puts {a\\tb}\n");
    EXPECT_FALSE(contains(r.output, "Note:")) << r.output;
}

TEST_F(CliThroughPipe, ResultOutsideTheLoop) {
    // With no command line active there is no earlier status to report, and result falls back to
    // ok and 0.
    expectScriptCases({
        {"result", 0, "ok", ""},
        {"result -code", 0, "0", ""},
    });
    ScriptOutcome r = run("result -x");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.output, "result: Unknown option '-x' at level 0")) << r.output;
}

TEST_F(CliThroughPipe, PromptMacros) {
    char cwd[4096];
    ASSERT_TRUE(platform_current_directory(cwd, sizeof cwd));
    const std::string u = user();
    // The drive letter of the current folder: a Windows folder has one.
    const std::string drive = cwd[0] && cwd[1] == ':' ? std::string(1, cwd[0]) : std::string();
    // Set by hand so that $k has a known value to print.
    interp()->command_counter = 42;
    // Traced for the second row: $S is a blank, $c and $F are the two parentheses, $g and $l the
    // angle brackets, which gives " ()><". The letters work in either case. An empty format
    // without a host falls back to "Yarel>".
    const struct {
        const char* format;
        std::string expected;
    } cases[] = {
        {"$u$_$p$g", u + "\r\n" + cwd + ">"},
        {"$S$c$F$g$l", " ()><"},
        {"[$k]", "[42]"},
        {"$h|$n|", "|" + drive + "|"},  // no host; no drive letter on POSIX
        {"", "Yarel>"},
    };
    for (const auto& c : cases) EXPECT_EQ(yarelExpandPrompt(interp(), "", c.format), c.expected) << c.format;
    // With a host the empty format becomes user@host>, but only if the user name is known.
    EXPECT_EQ(yarelExpandPrompt(interp(), "box", ""), u.empty() ? "Yarel>" : u + "@box>");
    std::string dated = yarelExpandPrompt(interp(), "", "$d");
    EXPECT_EQ(dated.size(), 10u) << dated;  // dd-mm-yyyy
    EXPECT_EQ(dated[2], '-');

    // The format expands to "(>" and the loop itself adds the blank that follows the prompt.
    ScriptOutcome r = with_input("\n", "prompt {$c$g}; cli");
    EXPECT_TRUE(contains(r.output, "(> ")) << r.output;
    // -reset wins over a text given in the same command, so the default prompt with the user name
    // comes back.
    r = with_input("\n", "prompt ignored -reset; cli");
    EXPECT_TRUE(contains(r.output, u + "@ ")) << r.output;
}

// The line editor on a pseudo-terminal.
class CliOnTerminal : public ScriptTest {
protected:
    TerminalSession terminal;
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip in SetUp, so stop also runs for a session
        // that did not start.
        if (!terminal.start()) GTEST_SKIP() << "no pseudo-terminal";
    }
    void TearDown() override { terminal.stop(); }
};

// Some key strings are split in two because a hex escape takes every hex digit that follows it:
// \x7f and 3 written together would be read as one number.
TEST_F(CliOnTerminal, EditingAndHistory) {
    // Each step waits for the status line of the one before.
    const std::vector<std::string> steps = {
        "set a 12\x7f" "3\r",                   // Backspace
        "set b ac\x1b[Db\r",                    // Left, insert
        "et c 1\x1b[Hs\r",                      // Home
        "junk",                                 // then Escape clears it
        "\x1b",
        "set d 4\r",
        "\x1b[A\x1b[A\x1b[B\x7f" "5\r",        // Up twice, Down: "set d 4" edited
        "\x1b[3~",                              // Delete at the end: nothing
        "exit 7\r",
    };
    std::string seen;
    // yarelRunCli blocks this thread until exit, so a second one does the typing. It alone touches
    // seen until the join, which is why no lock is needed.
    std::thread typist([&] {
        // Counts the prompts that must have appeared before the next keys go out. It grows only
        // after a step ending in Enter, since the others bring no new prompt.
        size_t prompts = 1;
        for (const std::string& keys : steps) {
            terminal.read_until(seen, "> ", prompts);
            pty_session_send(&terminal.pty, keys.data(), keys.size());
            // The prompt count can't separate these steps, so a pause does. It matters most after
            // the lone Escape: arrow keys start with the same byte, and keys sent right behind it
            // could be read as one sequence.
            if (keys.back() == '\r') ++prompts;
            else std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int value = yarelRunCli(interp(), "", "$g");
    typist.join();
    // Picks up what the loop wrote after the typist's last read.
    seen += pty_session_read(&terminal.pty, 50);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(var("a"), "13");
    EXPECT_EQ(var("b"), "abc");
    EXPECT_EQ(var("c"), "1");
    // Up twice reaches "set c 1", Down returns to "set d 4", Backspace removes the 4 and the typed
    // 5 completes "set d 5".
    EXPECT_EQ(var("d"), "5");
    EXPECT_EQ(var("junk"), "<unset>");
    EXPECT_NE(seen.find("[0:ok]"), std::string::npos) << seen;
}

TEST_F(CliOnTerminal, HangingUpEndsTheLoop) {
    std::string seen;
    std::thread typist([&] {
        // The line is typed at the first prompt; the hang-up follows the
        // prompt that comes once it has run.
        terminal.read_until(seen, "> ");
        // Eight bytes, with the carriage return counted as one.
        pty_session_send(&terminal.pty, "set e 1\r", 8);
        // The second prompt proves that the line has run. Hanging up earlier could lose it and
        // leave e unset.
        terminal.read_until(seen, "> ", 2);
        pty_session_hang_up(&terminal.pty);
    });
    int value = yarelRunCli(interp(), "", "$g");
    typist.join();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(var("e"), "1");
}

}  // namespace
