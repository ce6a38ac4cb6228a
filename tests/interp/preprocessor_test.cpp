// The macro preprocessor: what comes out of a text, the result codes and
// messages of broken texts, the directives and their private interpreter.
#include "interp/preprocessor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/command_libraries.h"
#include "interp/options.h"
#include "interp/commands/source_eval.h"
#include "interp/yarel.h"
#include "platform/capture_output.h"
#include "platform/system_info.h"
#include "tests/kit/path_forms.h"
#include "tests/kit/script_fixture.h"

namespace {

struct Outcome {
    // On success this is the length of the resulting text, otherwise one of the YAREL_PP_ codes.
    int code;
    std::string text;    // the text after the run ("<null>" for a null text)
    std::string output;  // what the run printed
};

struct TextCase {
    const char* input;
    const char* expected;
};

// Keeps the process-wide state the preprocessor reads or writes from leaking between tests:
// options, flags, script path and current interpreter. `outer_` plays the program's own
// interpreter, so tests can check that a run leaves it current and untouched.
class PreprocessorTest : public ::testing::Test {
protected:
    void SetUp() override {
        yarelInstallCommandLibraries();
        saved_ = yarelSaveOptions();
        yarelResetOptionsToBuiltin();
        // Runs write ndebug_flag and expand_marker_line themselves (see SharedFlags), so both are
        // cleared before and after each test.
        ndebug_flag = 0;
        expand_marker_line = 0;
        debug_on = 0;
        // The path is a fixed character buffer, so its text is copied out before the first byte is
        // cleared. With the path cleared, `#__FILE__` yields `<unknown>`.
        saved_path_ = current_script_path;
        current_script_path[0] = 0;
        // The interpreter the program runs; the preprocessor's own one must
        // never replace it for longer than a run.
        std::memset(&outer_, 0, sizeof outer_);
        yarelInitInterp(&outer_);
    }
    void TearDown() override {
        yarelFreeInterp(&outer_);
        std::snprintf(current_script_path, sizeof current_script_path, "%s", saved_path_.c_str());
        ndebug_flag = 0;
        expand_marker_line = 0;
        yarelRestoreOptions(&saved_);
    }

    // Runs one text through the preprocessor on a heap copy. The call takes the address of the
    // pointer and may leave a different one there, so the text is read back and freed through
    // `copy` and not through the original allocation.
    Outcome run(const std::string& text, short evaluate_if = 1) {
        char* copy = strdup(text.c_str());
        const bool capturing = capture_output_start();
        const int code = yarelPreprocess(&copy, "", evaluate_if, 1, 0);
        // Braced initialisers are evaluated left to right, so the text is copied into the outcome
        // first and the capture is stopped last. The capture is stopped only if it was started.
        Outcome outcome{code, copy ? copy : "<null>", capturing ? capture_output_stop() : ""};
        std::free(copy);
        return outcome;
    }

    // Each input must come out as the expected text, with its length as the
    // result.
    void expect_texts(const std::vector<TextCase>& cases) {
        // Every case is a run of its own, so macros and variables of one row cannot reach the
        // next.
        for (const TextCase& c : cases) {
            Outcome r = run(c.input);
            EXPECT_EQ(r.text, c.expected) << "input: " << c.input << "\noutput: " << r.output;
            EXPECT_EQ(r.code, (int)std::strlen(c.expected)) << "input: " << c.input;
        }
    }

    yarelInterp outer_;
    yarelOptionSnapshot saved_;
    std::string saved_path_;
};

TEST_F(PreprocessorTest, LinesBlanksAndComments) {
    // A comment after code takes its line end with it and leaves `\r\n`, while a full-line comment
    // vanishes. Blank lines collapse when they end in a bare `\n`, but `\r\n\r\n` stays. A `#`
    // inside a word also opens a comment: `puts a#b c` becomes `puts a`. Lines inside a block
    // comment still count, so `#__LINE__` after a three-line one gives 4.
    expect_texts({
        {"puts a\n\n\nputs b", "puts a\nputs b"},
        {"puts a\r\n\r\nputs b", "puts a\r\n\r\nputs b"},
        {"puts a   \nputs b\t \nputs c", "puts a\nputs b\nputs c"},
        {" \n\t puts a \n\n ", "puts a"},
        {"puts a ## b\nputs c", "puts a\r\nputs c"},
        {"puts a # b\n\nputs c", "puts a\r\nputs c"},
        {"# one\nputs a\n# two\n  # three\nputs b", "puts a\nputs b"},
        {"puts a # b\n# full\nputs c", "puts a\r\nputs c"},
        {"puts \"a # b\"", "puts \"a # b\""},
        {"puts {a\n# b\n}", "puts {a\n}"},
        {"puts a#b c\nputs d", "puts a\r\nputs d"},
        {"puts a /* one\ntwo */ b", "puts a  b"},
        {"puts \"/* kept */\"", "puts \"/* kept */\""},
        {"puts a /* never closed\nputs b", "puts a"},
        {"/* a\nb\n*/\nputs #__LINE__", "puts 4"},
        {"puts \\\n    b", "puts     b"},
    });
}

TEST_F(PreprocessorTest, Escapes) {
    // `\x` needs two hex digits, so `\x4` stays as it is. Octal `\101` is 65, the letter A, and
    // `\60` is 48, the digit 0. `\x00` and `\x22` are left undecoded, as a decoded zero would end
    // the text and a decoded quote would open a string. `\#` gives a plain `#` that starts no
    // comment.
    expect_texts({
        {"puts \\x41", "puts A"},
        {"puts \\X4a!", "puts J!"},
        {"puts \\x4", "puts \\x4"},
        {"puts \\x00 \\x22", "puts \\x00 \\x22"},
        {"puts \\101\\60", "puts A0"},
        {"puts \\0", "puts ?"},
        {"puts \\8", "puts \\8"},
        {"puts a\\tb\\ac", "puts a\tb\ac"},
        {"puts \\\" \\\\", "puts \\\" \\\\"},
        {"puts \"\\\"\"", "puts \"\\\"\""},
        {"puts \\# x", "puts # x"},
        {"puts \\q", "puts \\q"},
    });
}

TEST_F(PreprocessorTest, EscapesStayWhileTheEscapeOptionIsOff) {
    opt_escape = 0;
    // If the escaped brace were counted, the run would end with YAREL_PP_BRACES instead of the
    // length.
    Outcome r = run("puts \\x41 \\{ \\\"");
    EXPECT_EQ(r.code, (int)r.text.size());
    // The escaped brace and quote are not counted either.
    EXPECT_EQ(r.text, "puts \\x41 \\{ \\\"");
}

// What follows a name decides whether it is replaced: a line end or `]` allows it, `;` or the end
// of the text does not. That is why most inputs here end in a newline. What precedes it matters
// less, as `aX` becomes `a5`.
TEST_F(PreprocessorTest, Macros) {
    // A value is expanded once when defined and again when used. With B defined first, A takes 7
    // at once and keeps it after `#undef B`; with A defined first, it holds the name B and follows
    // later changes. `#__LINE__` in a value is fixed at the definition, hence 3 and not 4. A
    // missing value becomes 1, and an empty quoted one leaves the name unreplaced.
    expect_texts({
        {"#define X 5\nputs X;\nputs [X]\nputs $X\nputs aX\n", "puts X;\nputs [5]\nputs $5\nputs a5"},
        {"#define X 5\nputs \"X\"\nputs X", "puts \"X\"\nputs X"},
        {"puts __LINE__\n#define Y 1\nputs __LINE__\n", "puts __LINE__\nputs 3"},
        {"#define A B\n#define B 7\nputs A\n", "puts 7"},
        {"#define A B\n#define B 7\n#undef B\nputs A\n", "puts B"},
        {"#define B 7\n#define A B\n#undef B\nputs A\n", "puts 7"},
        {"#define MSG \"a b\"\nputs MSG\n", "puts a b"},
        {"#define MSG \"say \\\"hi\\\" now\"\nputs MSG\n", "puts say \"hi\" now"},
        {"#define   X\t 5 # five\nputs X\n", "puts 5"},
        {"#define X\nputs X\n", "puts 1"},
        {"#define X #five\nputs X\n", "puts 1"},
        {"#define X a\\\"b\nputs X\n", "puts a\"b"},
        {"#define X 1\n#undef X\nputs X\n", "puts X"},
        // A quoted value joins continued lines, which the line count skips.
        {"#define M \"a \\\nb\"\nputs M #__LINE__\n", "puts a b 2"},
        {"#define F {puts hi}\nF\n", "{puts hi}"},
        {"#define E \"\"\nputs E\n", "puts E"},
        {"\n\n#define L #__LINE__\nputs L\n", "puts 3"},
        {"#define H #__HOST__\n#define Z 0\nputs H\n", "puts H"},
        {"#define W world\nputs [list hello W]\n", "puts [list hello world]"},
    });
}

// The text after `#if` is either a number or a command whose result is judged. Non-zero numbers
// are true, so 2.5e-1 passes; words such as `yes` are false, but an empty result is true.
// Surrounding braces or quotes come off first, and macros are replaced before the test, so `#if
// OFF` with OFF defined as 0 is false. An `#else` with no `#if` before it drops the text that
// follows.
TEST_F(PreprocessorTest, Conditionals) {
    expect_texts({
        {"#ifdef X\nputs a\n#endif\nputs b", "puts b"},
        {"#define X\n#ifdef X\nputs a\n#else\nputs c\n#endif\nputs b", "puts a\nputs b"},
        {"#ifdef X\nputs a\n#else\nputs c\n#endif\nputs b", "puts c\nputs b"},
        {"#ifndef X\nputs a\n#endif", "puts a"},
        {"#define X\n#ifndef X\nputs a\n#ENDIF\nputs b", "puts b"},
        {"#ifdef X\n#define Y 1\n#endif\nputs Y", "puts Y"},
        {"#else\nputs a\n", ""},
        {"#if 0\nputs a\n#endif\nputs b", "puts b"},
        {"#if 2\nputs a\n#endif", "puts a"},
        {"#if set x yes\nputs a\n#endif\nputs b", "puts b"},
        {"#if set x 2\nputs a\n#endif", "puts a"},
        // The result is read as the runtime reads a real: hexadecimal,
        // infinity and not-a-number texts are no numbers, so they are false.
        {"#if set x 0x1\nputs a\n#endif\nputs b", "puts b"},
        {"#if set x inf\nputs a\n#endif\nputs b", "puts b"},
        {"#if set x nan\nputs a\n#endif\nputs b", "puts b"},
        {"#if set x 2.5e-1\nputs a\n#endif", "puts a"},
        {"#if set x {}\nputs a\n#endif", "puts a"},
        {"#if {0}\nputs a\n#endif\nputs b", "puts b"},
        {"#if \"set x 0\" # note\nputs a\n#endif\nputs b", "puts b"},
        {"#if 1 /* note */\nputs a\n#endif", "puts a"},
        {"#define OFF 0\n#if OFF\nputs a\n#endif\nputs b", "puts b"},
        {"#exec set v 0\n#if set v\nputs a\n#endif\nputs b", "puts b"},
        {"#exec set v 3\n#if set v\nputs a\n#endif", "puts a"},
    });
}

TEST_F(PreprocessorTest, IfLinesVanishUnevaluatedWhenAsked) {
    // With evaluate_if 0 the directive lines are removed but nothing is run: the text under `#if
    // 0` stays, and the unknown command in `#exec` causes no error.
    Outcome r = run("#if 0\nputs a\n#endif\n#exec nosuchcommand\nputs b", 0);
    EXPECT_EQ(r.text, "puts a\nputs b");
    EXPECT_EQ(r.code, (int)r.text.size());
}

TEST_F(PreprocessorTest, InlineMacros) {
    // The leading newline is dropped from the output but still counted, so the first macro gives
    // 2. The words after `#__LINE__` go the way of a trailing comment.
    Outcome r = run("\nputs #__LINE__ rest\nputs #__HOST__ #__FILE__");
    EXPECT_EQ(r.text, "puts 2\r\nputs <unknown> <unknown>");

    // The date is taken before and after the run, and either is accepted, so the test does not
    // fail when midnight passes in between.
    std::time_t now = std::time(nullptr);
    char date[16], before[16];
    std::strftime(before, sizeof before, "%Y%m%d", std::localtime(&now));
    r = run("puts #__DATE__ #__TIME__");
    now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y%m%d", std::localtime(&now));
    EXPECT_TRUE(std::regex_match(r.text, std::regex("puts [0-9]{8} [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << r.text;
    // The eight date digits follow the five characters of `puts `.
    const std::string day = r.text.substr(5, 8);
    EXPECT_TRUE(day == date || day == before) << r.text;

    char user[25] = "";
    // The macro is expected to fall back to `<unknown>` when the platform gives no name or an
    // empty one.
    const std::string expected_user = platform_user_name(user, sizeof user) && user[0] ? user : "<unknown>";
    EXPECT_EQ(run("puts #__USER__").text, "puts " + expected_user);

    // An inline macro on a line of its own ends that line like a comment.
    EXPECT_EQ(run("set a 1\n#__LINE__ dropped\nputs b").text, "set a 1\n2puts b");
}

TEST_F(PreprocessorTest, FileMacroNamesTheEscapedFullScriptPath) {
    std::snprintf(current_script_path, sizeof current_script_path, "%s", "dir/a$b.yl");
    // The full path in the system's form, escaped: a Windows path's
    // backslashes doubled.
    const std::string full = doubled(native(std::filesystem::current_path().string() + "/dir/a")) + "\\$b.yl";
    // The path is used once directly and once through a macro, since storing it as a value must
    // neither lose nor double its escapes.
    Outcome r = run("#define F #__FILE__\nputs #__FILE__\nputs F\n");
    EXPECT_EQ(r.text, "puts " + full + "\nputs " + full);
}

TEST_F(PreprocessorTest, Echo) {
    struct Case {
        const char* input;
        const char* printed;
    };
    // `#echo` prints its text with `\r\n` and leaves nothing behind in the script. Macros are
    // replaced, comments removed, and a quoted argument loses its quotes and has its escapes
    // decoded.
    const Case cases[] = {
        {"#echo hello world\nputs a", "hello world\r\n"},
        {"#echo \"a\\tb\" # note\nputs a", "a\tb\r\n"},
        {"#echo\r\nputs a", "\r\n"},
        {"#define W world\n#echo hello W\nputs a", "hello world\r\n"},
        {"#echo line __LINE__ /* c */\nputs a", "line 1\r\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.input);
        EXPECT_EQ(r.output, c.printed) << c.input;
        EXPECT_EQ(r.text, "puts a") << c.input;
    }
}

TEST_F(PreprocessorTest, DeflistPrintsEveryMacroInDefinitionOrder) {
    // __LINE__ holds the line where a name was last looked up (line 3).
    Outcome r = run("#define A 1\n#define LONG_MACRO_NAME_HERE two\nputs x\n#deflist\nputs a");
    EXPECT_NE(r.output.find("MPP deflist:\r\n------------\r\n"), std::string::npos) << r.output;
    // The name column is 15 characters wide, padded or cut: LONG_MACRO_NAME_HERE keeps its first
    // 15. `__LINE__` is listed first although the text never defines it.
    const std::string table = "__LINE__       \t3\r\nA              \t1\r\nLONG_MACRO_NAME\ttwo\r\n\n";
    EXPECT_NE(r.output.find(table), std::string::npos) << r.output;
    EXPECT_EQ(r.text, "puts x\nputs a");
}

TEST_F(PreprocessorTest, SharedFlags) {
    run("#define NDEBUG\n");
    EXPECT_EQ(ndebug_flag, 1);
    // The lower-case name clears the flag too.
    run("#undef ndebug\n");
    EXPECT_EQ(ndebug_flag, 0);

    // The value counts the lines before the `{*}` marker: 1 for the second line and 0 for the
    // first. An escaped marker is not recorded, and the value is then 0 as well. The runs follow
    // one that left 1, so they also show that the old value is dropped.
    run("puts a\nputs b {*}$x");
    EXPECT_EQ(expand_marker_line, 1);
    run("{*}$x");
    EXPECT_EQ(expand_marker_line, 0);
    run("puts a\nputs \\{*}$x");
    EXPECT_EQ(expand_marker_line, 0);
}

// `#exit` gives YAREL_PP_EXIT when it ends in `\r\n` or carries a number and more text follows. As
// the last line of the text it ends the run normally, and the result is the length of what came
// before: 6 for `puts a`.
TEST_F(PreprocessorTest, ExitDirective) {
    Outcome r = run("puts a\n#exit\r\nputs b");
    EXPECT_EQ(r.code, YAREL_PP_EXIT);
    EXPECT_EQ(run("puts a\n#exit 3\nputs b").code, YAREL_PP_EXIT);
    for (const char* text : {"puts a\n#exit", "puts a\n#exit\n"}) {
        r = run(text);
        EXPECT_EQ(r.text, "puts a") << text;
        EXPECT_EQ(r.code, 6) << text;
    }
    // #exit also closes every open conditional.
    r = run("#ifdef X\n#endif\n#define X\n#ifdef X\nputs a\n#exit");
    EXPECT_EQ(r.text, "puts a");
    EXPECT_EQ(r.code, 6);
}

struct FailureCase {
    const char* input;
    int code;
    const char* output;  // the whole output; null: only the code is checked
};

TEST_F(PreprocessorTest, BrokenTextsGiveTheirCodeAndMessages) {
    const FailureCase cases[] = {
        {"set x {# not a comment}\nputs y", YAREL_PP_BRACES,
         "Error: 1 too many { braces\r\nError: Open brace started at line 1, last closing brace at 0\r\n"},
        {"puts a}\nputs {b}", YAREL_PP_BRACES,
         "Error: 1 too many } braces\r\nError: Open brace started at line 0, last closing brace at 1\r\n"},
        {"proc p {} {\n  if {1} {\n    puts a\n}\n", YAREL_PP_BRACES,
         "Error: 1 too many { braces\r\nError: Open brace started at line 1, last closing brace at 4\r\n"},
        {"puts [a\n", YAREL_PP_BRACKETS, "Error: 1 too many '[' brackets. Missing ']' bracket(s) near line 1\r\n"},
        {"puts a\nputs a]]", YAREL_PP_BRACKETS,
         "Error: 2 too many ']' brackets. Missing '[' bracket(s) near line 2\r\n"},
        {"puts (a", YAREL_PP_PARENTHESES, "Error: 1 too many ( brackets\r\n"},
        {"puts a)", YAREL_PP_PARENTHESES, "Error: 1 too many ) brackets\r\n"},
        {"puts \"a", YAREL_PP_ODD_QUOTES, "Error: Mismatched double quotes (1)\r\n"},
        {"puts \\xZZ", YAREL_PP_BAD_ESCAPE, "Error: Invalid Hex or Octal escape sequence near line 1\r\n"},
        {"\nputs \\xZZ\nputs b", YAREL_PP_BAD_ESCAPE, "Error: Invalid Hex or Octal escape sequence near line 2\r\n"},
        {"#endif\nputs a", YAREL_PP_UNEXPECTED_ENDIF,
         "Preprocessor error near line 1\r\nError: Unexpected #endif near line: 1\r\n"},
        {"#define A\n#ifdef A\n#ifdef B\n#endif\n#endif", YAREL_PP_OPEN_CONDITIONAL,
         "Preprocessor error near line 4\r\n"
         "Error: #if(def) without matching #endif, or nested #if(def) near line: 4\r\n"
         "       Did you intend a macro '#if' or the comment '# if' ?\r\n"},
        {"#ifdef X\nputs a", YAREL_PP_OPEN_CONDITIONAL,
         "Error: #if(def) without matching #endif, or nested #if(def) near line: 1\r\n"
         "       Did you intend a macro '#if' or the comment '# if' ?\r\n"},
        {"#define Q \"abc\nputs a\nputs b", YAREL_PP_ABANDONED,
         "Error: Quote mismatch near line 2 (Count:1)\r\n"
         "       Check \\\\path escapes, \\\" combinations and mismatched \"quotes\r\n"},
        {"#exec set x /* y\nputs a", YAREL_PP_UNHANDLED,
         "Error: Mismatched /* ... */ comment\r\nPreprocessor error near line 1\r\nUnhandled error near line 1\r\n"},
        {"puts a\n#echo hi /* x", YAREL_PP_UNHANDLED,
         "Error: Mismatched /* ... */ comment\r\nPreprocessor error near line 2\r\nUnhandled error near line 2\r\n"},
        {"", 0, ""},
    };
    for (const FailureCase& c : cases) {
        Outcome r = run(c.input);
        EXPECT_EQ(r.code, c.code) << c.input;
        if (c.output) {
            EXPECT_EQ(r.output, c.output) << c.input;
        }
    }
}

TEST_F(PreprocessorTest, FailingIfStopsTheScan) {
    Outcome r = run("#if abc\nputs a\n#endif");
    // The command of the `#if` fails, so the scan ends with the conditional still open, and that
    // is the code returned. A failing `#exec` has nothing open and gives YAREL_PP_UNHANDLED.
    EXPECT_EQ(r.code, YAREL_PP_OPEN_CONDITIONAL);
    EXPECT_NE(r.output.find("Error: Error in #if or #exec macro expression 'abc'\r\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Preprocessor error near line 1\r\n"), std::string::npos) << r.output;

    // Quiet while verbose output is off.
    opt_verbose = 0;
    r = run("#exec abc\nputs a");
    EXPECT_EQ(r.code, YAREL_PP_UNHANDLED);
    EXPECT_EQ(r.output.find("macro expression"), std::string::npos) << r.output;
}

TEST_F(PreprocessorTest, TextAfterAStopIsTheTextProducedSoFar) {
    // The surplus brace ends the scan at once, so neither it nor the second line reaches the text.
    // In the bad-escape case below, the blank before the escape is trimmed as well.
    Outcome r = run("puts a}\nputs b");
    EXPECT_EQ(r.text, "puts a");
    r = run("puts a\nputs \\xZZ b");
    EXPECT_EQ(r.text, "puts a\nputs");
    // An abandoned run leaves the caller's text as it was.
    const char* unclosed = "#define Q \"abc\nputs a\nputs b";
    EXPECT_EQ(run(unclosed).text, unclosed);
}

TEST_F(PreprocessorTest, NullText) {
    char* text = nullptr;
    EXPECT_EQ(yarelPreprocess(&text, "", 1, 1, 0), YAREL_PP_NULL_TEXT);
    // A null address and a null text behind a valid address give the same code.
    EXPECT_EQ(yarelPreprocess(nullptr, "", 1, 1, 0), YAREL_PP_NULL_TEXT);
}

TEST_F(PreprocessorTest, DeeplyNestedBracesBeyondTheLineStack) {
    std::string text = "set a ";
    // All 1200 braces open on one line and close two lines later, so every level is open at once.
    // The text must come back unchanged, with its 6 + 1200 + 3 + 1200 = 2409 characters as the
    // result.
    for (int k = 0; k < 1200; ++k) text += "{";
    text += "\nx\n";
    for (int k = 0; k < 1200; ++k) text += "}";
    Outcome r = run(text);
    EXPECT_EQ(r.code, (int)text.size());
    EXPECT_EQ(r.text, text);

    // One brace too many must be reported as exactly 1, which shows that the count stays exact at
    // this depth.
    r = run(text + "}");
    EXPECT_EQ(r.code, YAREL_PP_BRACES);
    EXPECT_NE(r.output.find("Error: 1 too many } braces\r\n"), std::string::npos);
}

TEST_F(PreprocessorTest, CalcAndExprRewrite) {
    // `calc` on constants is folded to its value, and with variables it becomes nested prefix
    // commands: `$a+1` turns into `+ $a 1`. `expr` stays infix and only gains parentheses for
    // precedence, as in `1+(2*3)`. Braces, blanks and `-EXPLAIN` around a `calc` expression are
    // dropped. An escaped bracket, a longer word such as `calculate`, and an `expr` on a nested
    // command are left alone.
    expect_texts({
        {"set a [calc 1+2*3]", "set a [7]"},
        {"set a [calc $a+1]", "set a [+ $a 1]"},
        {"set a [ calc {$a+1} ]", "set a [+ $a 1]"},
        {"set a [calc $a+1 -EXPLAIN]", "set a [+ $a 1]"},
        {"if {calc $a+1} {puts x}", "if {+ $a 1} {puts x}"},
        {"set a [calc $a>1?$::b:3]", "set a [? [> $a 1] $::b 3]"},
        {"set a [calc ]", "set a [expr {}]"},
        {"set a [calc {}]", "set a [expr {}]"},
        {"set a [expr {1+2*3}]", "set a [expr 1+(2*3)]"},
        {"set a [expr {}]", "set a [expr {}]"},
        {"set t [expr [string replace $c - +]]", "set t [expr [string replace $c - +]]"},
        {"set t \\[calc 1+1]", "set t \\[calc 1+1]"},
        {"set t [calculate 1+1]", "set t [calculate 1+1]"},
                     // A name is replaced in the first pass only where it is a word of its own.
        {"#define N 4\nset a [calc N *2]\nset b [calc N*2]", "set a [8]\nset b [* N 2]"},
    });
}

TEST_F(PreprocessorTest, CalcRewriteFailures) {
    Outcome r = run("set a [calc 1+++2]");
    EXPECT_EQ(r.code, YAREL_PP_EXPRESSION);
    // An expression that cannot be parsed stays in the text as written, and only the code and the
    // message tell of the failure.
    EXPECT_EQ(r.text, "set a [calc 1+++2]");
    EXPECT_NE(r.output.find("Preprocessor: Improper combination of + or - in '1+++2'"), std::string::npos) << r.output;

    r = run("set a [expr 1+++2]");
    EXPECT_EQ(r.code, YAREL_PP_EXPRESSION);

    // No closing bracket: the first pass counts the bracket, the rewrite
    // cannot find its end and abandons the run.
    r = run("puts a\nset a [calc 1+2");
    // This is not YAREL_PP_BRACKETS, the code an unclosed bracket gets without `calc`, because the
    // rewrite gives up first.
    EXPECT_EQ(r.code, YAREL_PP_ABANDONED);
    EXPECT_EQ(r.text, "puts a\nset a [calc 1+2");
    EXPECT_NE(r.output.find("Preprocessor: Bad expression at line 2, near 'calc 1+2'"), std::string::npos) << r.output;
}

TEST_F(PreprocessorTest, PrivateInterpreterLivesForOneRun) {
    // Every way out of a run puts the current interpreter and autoexec back.
    const char* texts[] = {
        "#exec set v 1\nputs a",            // success
        "#define Q \"x\nputs a\nputs b",    // abandoned in the first pass
        "#exec set v 1\nset a [calc 1+2",   // abandoned in the second pass
        "#exec set v 1\nset a [calc 1++-2]", // expression failure
        "#if nosuch\nputs a",               // stopped by a failing #if
        "#exec set v 1\n#exit\r\nputs",     // #exit
    };
    // A known result is planted in the outer interpreter, so that any command wrongly run there
    // would overwrite it before the check after the folding.
    yarelSetResult(&outer_, "outer", 0);
    for (const char* text : texts) {
        // Set again for each text, so that one run failing to restore it does not fail the runs
        // after it.
        opt_autoexec = 1;
        run(text);
        EXPECT_EQ(_pglobal_interp, &outer_) << text;
        EXPECT_EQ(opt_autoexec, 1) << text;
    }
    // Folding [calc 2*3] runs on the private interpreter, not the caller's.
    EXPECT_EQ(run("set a [calc 2*3]").text, "set a [6]");
    EXPECT_STREQ(yarelResultText(&outer_), "outer");

    // Variables live from one #exec to the next #if of the same run only.
    EXPECT_EQ(run("#exec set v 1\n#if set v\nputs a\n#endif").text, "puts a");
    // `v` is unknown in a new run, so the `#if` fails and leaves its conditional open.
    EXPECT_EQ(run("#if set v\nputs a\n#endif").code, YAREL_PP_OPEN_CONDITIONAL);
    // And macros never survive a run.
    run("#define X 5\n");
    // Y is defined and the text ends in a newline so that an X left over from the previous run
    // would be replaced here.
    EXPECT_EQ(run("#define Y 1\nputs X\n").text, "puts X");
}

TEST_F(PreprocessorTest, CommandsOfIfRunWithAutoexecOff) {
    opt_autoexec = 1;
    // With autoexec on, an unknown word would go to an external program;
    // inside the run it is an unknown command.
    Outcome r = run("#if definitely_not_a_program_x\nputs a\n#endif");
    EXPECT_EQ(r.code, YAREL_PP_OPEN_CONDITIONAL);
    // The option was 1 just before the run, so this message shows that the run itself switches it
    // off while the command executes.
    EXPECT_NE(r.output.find("autoexec is OFF"), std::string::npos) << r.output;
}

// The sourced file goes through a nested run with macros of its own: `K * 2` becomes `3 * 2`, and
// r is 6. The variable stays in the private interpreter of the surrounding run, so the later `#if
// set r` is true. The macro does not, so K in `puts r K` is left as it is.
TEST_F(PreprocessorTest, SourceInsideExecPreprocessesItsOwnText) {
    const std::string path = std::string(YAREL_BINARY_DIR) + "/preprocessor_nested.yl";
    // Binary mode keeps the line ends as bare `\n` on every platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("#define K 3\nset r [calc K * 2]\n", f);
    std::fclose(f);
    const std::string text = "#exec source " + path + "\n#if set r\nputs r K\n#endif\n";
    Outcome r = run(text);
    EXPECT_EQ(r.text, "puts r K") << r.output;
    // The nested run must hand back the interpreter it found, or the surrounding run could not
    // restore the outer one.
    EXPECT_EQ(_pglobal_interp, &outer_);
    std::remove(path.c_str());
}

class PreprocessedScripts : public ScriptTest {};

TEST_F(PreprocessedScripts, RunsTheProcessedText) {
    // Here the processed text is also executed: N becomes 3, `3*2+1` is 7, and the script's result
    // is that of its last command, `set b $a`.
    ScriptOutcome r = run("#define N 3\n# a comment\nset a [calc N * 2+1] ;# trailing\nset b $a", true);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "7");
}

}  // namespace
