// The stream commands, the file-content commands and the `file` command,
// each test in a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/interp_state.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "platform/pseudo_terminal.h"
#include "tests/kit/temp_folder.h"

namespace {

// Each test feeds script text to one interpreter and checks the status, the result text, the
// global error message and the files left on disk. Variables survive from one run to the next
// within a test, so a handle stored by "set h [open ...]" serves the later scripts as $h. The
// helpers below keep these checks short. Tests with many inputs walk a table of ResultCase rows
// instead.
class StreamCommands : public TempFolderTest {
protected:
    // Runs a script that must succeed and gives its result.
    std::string ok(const std::string& script) {
        // A wrong status is recorded with the script and its output, but the test goes on and
        // still gets the result, so one failure can bring others after it.
        ScriptOutcome r = run(script);
        EXPECT_EQ(r.status, 0) << script << "\n" << r.output;
        return r.result;
    }
    // Read this straight after the failing run, because the next failure replaces the text.
    std::string error_msg() { return var("::errorMsg"); }
    // Some commands leave the result as it was. Emptying it between table rows keeps the text of
    // one row from being taken for the answer of the next.
    void clear_result() { yarelSetResult(interp(), "", 0); }
    // An array element's value, or "<unset>".
    std::string elem(const char* array, const char* sub) {
        char* value = nullptr;
        // The marker keeps a missing element apart from one that exists and is empty, a difference
        // the readfile tests depend on.
        if (!yarelArrayGet(interp(), array, sub, &value, 0)) return "<unset>";
        // Building a std::string from a null pointer is undefined, so a null value is given as
        // empty text.
        return value ? value : "";
    }
};

// One table row: the script, the status it must end with and the exact result text. In these tests
// 0 is success, 1 a failure reported by the command and 6 a wrong number of words.
struct ResultCase {
    const char* script;
    int status;
    const char* result;
};

// ---- the stream table ----

TEST_F(StreamCommands, HandlesAreNonZeroNumbersAndDistinct) {
    write_file("a.txt", "a");
    std::string first = ok("open a.txt");
    // The same file is opened twice on purpose: the number stands for one opening, not for the
    // path.
    std::string second = ok("open a.txt");
    EXPECT_NE(first, "0");
    EXPECT_NE(second, "0");
    EXPECT_NE(first, second);
    EXPECT_EQ(ok("close " + first), "1");
    // A closed number stays closed: a later open never hands it out again.
    std::string third = ok("open a.txt");
    EXPECT_NE(third, first);
    EXPECT_EQ(ok("close " + second), "1");
    EXPECT_EQ(ok("close " + third), "1");
}

TEST_F(StreamCommands, WriteWithPutsThenReadBackEveryWay) {
#ifdef _WIN32
    // The mode goes to the runtime unchanged: a text-mode stream of Windows
    // turns each line feed into CR LF, so the CR LF of puts arrives as CR CR
    // LF. The byte offsets below are those of binary streams.
    ok("set h [open text.txt w]; puts $h {first line}; close $h");
    EXPECT_EQ(read_file("text.txt"), "first line\r\r\n");
    const std::string write_mode = "wb", read_mode = "rb";
#else
    const std::string write_mode = "w", read_mode = "r";
#endif
    // puts ends its text with CR LF unless -nonewline is given, which may stand before the handle
    // or after the text. The file thus holds 10 + 2 + 7 = 19 bytes, and the second line starts at
    // offset 12. All positions checked below rest on this layout.
    ok("set h [open data.txt " + write_mode +
       "]; puts $h {first line}; puts $h second -nonewline; puts -nonewline $h {;}; close $h");
    EXPECT_EQ(read_file("data.txt"), "first line\r\nsecond;");

    ok("set h [open data.txt " + read_mode + "]");
    // The line ending is left out of the result but is consumed, which is why tell then gives 12
    // and not 10.
    EXPECT_EQ(ok("gets $h"), "first line");
    EXPECT_EQ(ok("tell $h"), "12");
    EXPECT_EQ(ok("eof $h"), "0");
    // With a variable, gets returns the length and stores the text. This last line has no ending,
    // so reading it runs into the end of the file and eof turns to 1.
    EXPECT_EQ(ok("gets $h line"), "7");
    EXPECT_EQ(var("line"), "second;");
    EXPECT_EQ(ok("eof $h"), "1");
    // At the end of the input: the variable is emptied, the result is empty.
    EXPECT_EQ(ok("gets $h line"), "");
    EXPECT_EQ(var("line"), "");
    // read with only the handle reads the whole file from its start.
    EXPECT_EQ(ok("read $h"), "first line\r\nsecond;");
    EXPECT_EQ(ok("rewind $h"), "1");
    EXPECT_EQ(ok("tell $h"), "0");
    EXPECT_EQ(ok("read $h -line"), "first line");
    // Line and byte reads share one position: after the first line it is 12, three bytes give
    // "sec", and the next line read returns only what is left, "ond;".
    EXPECT_EQ(ok("read $h -bytes 3"), "sec");
    EXPECT_EQ(ok("read $h -line"), "ond;");

    // Seeking from the start, from the position and from the end.
    EXPECT_EQ(ok("file seek $h 6"), "1");
    EXPECT_EQ(ok("read $h -bytes 4"), "line");
    // The read before this began at 6 and took 4 bytes, so the position is 10, and 2 further on is
    // 12.
    EXPECT_EQ(ok("file seek $h 2 1; tell $h"), "12");
    // Three back from the end is 19 - 3 = 16, where "nd;" begins. The read asks for 10 bytes and
    // gets the 3 that are there.
    EXPECT_EQ(ok("file seek $h -3 2; read $h -bytes 10"), "nd;");
    EXPECT_EQ(ok("file seek $h -7 7; read $h -bytes 7"), "second;");  // origins above 1 count as the end
    EXPECT_EQ(ok("file seek $h 3 -5; read $h -bytes 2"), "st");       // negative origins count as the start
    EXPECT_EQ(ok("file seek $h; read $h -bytes 5"), "first");         // no offset: 0
    EXPECT_EQ(ok("file tell $h"), "5");
    // The file forms work on the same handle and the same position as the plain commands.
    EXPECT_EQ(ok("file rewind $h"), "1");
    EXPECT_EQ(ok("file gets $h"), "first line");
    EXPECT_EQ(ok("file eof $h"), "0");
    EXPECT_EQ(ok("close $h"), "1");
}

TEST_F(StreamCommands, GetsLengthLeavesTheRestForTheNextRead) {
    write_file("long.txt", "12345678901234567890\nend\n");
    ok("set h [open long.txt]");
    // The 20 digits are taken in pieces of 10, 1 and 9. Each gets starts where the last one
    // stopped, and only the third meets the line ending.
    EXPECT_EQ(ok("gets $h line -length 10"), "10");
    EXPECT_EQ(var("line"), "1234567890");
    EXPECT_EQ(ok("gets $h line -length 0"), "1");  // below 1 counts as 1
    EXPECT_EQ(var("line"), "1");
    EXPECT_EQ(ok("gets $h"), "234567890");
    EXPECT_EQ(ok("gets $h - -length 2"), "en");  // "-" names no variable
    EXPECT_EQ(ok("gets $h"), "d");
    ok("close $h");
    // One word more than gets takes, so the count is refused before any word is looked at as a
    // handle.
    EXPECT_EQ(run("gets a b c d e").status, 6);
}

TEST_F(StreamCommands, ReadLineLimitsTabsAndTheAmountRead) {
    write_file("t.txt", "a\tb\tc and more text\nnext\n");
    ok("set h [open t.txt]");
    // With -tab each tab of the line comes back as a blank; without it, as in the read of 3 bytes
    // below, the tab stays and counts as one byte.
    EXPECT_EQ(ok("read $h -line -tab"), "a b c and more text");
    // Unlike gets -length, which leaves the remainder for the next call, this drops the "xt" of
    // "next". The following read is therefore already at the end and gives an empty line.
    EXPECT_EQ(ok("read $h -line -bytes 2"), "ne");  // the rest of a longer line is skipped
    EXPECT_EQ(ok("read $h -line"), "");
    ok("rewind $h");
    EXPECT_EQ(ok("read $h -line -bytes 3"), "a\tb");
    // More bytes asked than the file holds: what was read, nothing past it.
    EXPECT_EQ(ok("rewind $h; read $h -bytes 1000"), "a\tb\tc and more text\nnext\n");
    // A negative amount and the largest signed 32-bit value both fail with an empty result,
    // whereas 1000, also more than the file holds, succeeds with the whole text.
    for (const char* amount : {"-5", "2147483647"}) {
        ScriptOutcome r = run(std::string("read $h -bytes ") + amount);
        EXPECT_EQ(r.status, 1) << amount;
        EXPECT_EQ(r.result, "");
        EXPECT_EQ(error_msg(), "read: Error reading file at level 0 in root\r\n");
    }
    // With -line the message starts with "read -line", so the two ways of reading can be told
    // apart in an error.
    EXPECT_EQ(run("read $h -line -bytes -1").status, 1);
    EXPECT_EQ(error_msg(), "read -line: Error reading file at level 0 in root\r\n");
    ok("close $h");
    write_file("empty.txt", "");
    // An empty file has no amount to read.
    EXPECT_EQ(run("set e [open empty.txt]; read $e").status, 1);
    ok("close $e");
}

TEST_F(StreamCommands, EveryCommandRefusesANumberThatNamesNoStream) {
    write_file("a.txt", "abc\n");
    // $h now holds a number that was valid once, while 4711 was not handed out in this test. Both
    // must be refused alike.
    ok("set h [open a.txt]; close $h");
    // Two rows stand out: a refused close gives "0" where the others leave an empty result, and
    // flush gives "0" without failing. "gets 4711 v" shows that a number is taken as a handle even
    // when no stream has it, not as a variable name.
    const std::vector<ResultCase> cases = {
        {"close $h", 1, "0"},        {"close 4711", 1, "0"},          {"eof $h", 1, ""},
        {"eof 4711", 1, ""},         {"gets $h", 1, ""},              {"gets 4711 v", 1, ""},
        {"read $h", 1, ""},          {"read 0", 1, ""},               {"rewind $h", 1, ""},
        {"rewind 0", 1, ""},         {"tell $h", 1, ""},              {"tell 0", 1, ""},
        {"file seek $h 0", 1, ""},   {"file seek 0 0", 1, ""},        {"flush $h", 0, "0"},
        {"puts $h text", 1, ""},     {"file close $h", 1, "0"},       {"file tell 4711", 1, ""},
    };
    for (const ResultCase& c : cases) {
        // Without this the empty results expected below could not be told from text left by an
        // earlier row.
        clear_result();
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    // For eof, 0 is not an error but simply at the end, although close, gets, read, rewind and
    // tell refuse it.
    EXPECT_EQ(ok("eof 0"), "1");
    EXPECT_EQ(run("close 0").status, 1);
    EXPECT_EQ(error_msg(), "close: Invalid handle at level 0 in root\r\n");
    EXPECT_EQ(run("gets 0").status, 1);
    EXPECT_EQ(error_msg(), "gets: Exception. Check file handle at level 0 in root\r\n");
    EXPECT_EQ(run("puts 4711 text").status, 1);
    EXPECT_EQ(error_msg(), "puts: Invalid stream handle '4711' at level 0 in root\r\n");
    // The exception report names the command and the reason.
    ScriptOutcome r = run("close $h");
    // A failure does not only set the error variable: the report is also part of the output of the
    // run.
    EXPECT_NE(r.output.find("Exception in 'close'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(Invalid handle)"), std::string::npos) << r.output;
}

TEST_F(StreamCommands, StandardStreamWords) {
    // Standard input must be at its end at once. Otherwise the gets rows would wait for someone to
    // type, or eat the input of the test run.
    int saved = fd_redirect_start(0, "/dev/null");
    ASSERT_GE(saved, 0);
    // The stream words are matched in either case, as STDOUT, stderr and StdIn show. The STDIN row
    // of eof comes before the gets rows, so the end is reported without one of them having read
    // first.
    const std::vector<ResultCase> cases = {
        {"flush", 0, "1"},           {"flush STDOUT", 0, "1"},       {"flush stderr", 0, "1"},
        {"flush 0", 0, "1"},         {"eof stdout", 0, "0"},         {"eof STDIN", 0, "1"},
        {"tell StdIn", 0, "0"},      {"rewind STDIN", 0, "1"},       {"gets", 0, ""},
        {"gets stdin", 0, ""},       {"gets line", 0, ""},           {"gets Stdin", 0, ""},
    };
    for (const ResultCase& c : cases) {
        clear_result();
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    // A word that is no handle names the variable and standard input is read.
    EXPECT_EQ(var("line"), "");
    EXPECT_EQ(var("Stdin"), "");
    EXPECT_EQ(ok("eof stdin"), "1");
    fd_redirect_stop(0, saved);
    // Putting the descriptor back does not reset the C stream: its end-of-file mark would stay
    // set, and later reads of stdin in this process could stop at once.
    clearerr(stdin);
}

TEST_F(StreamCommands, OpenFailures) {
    // Without a mode the file is opened as rb, which the message shows. A retry count of -4 gives
    // the same message as no count at all, and a folder opened for writing has a message of its
    // own.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"open missing.txt", "open: Failed to open 'missing.txt' (rb) at level 0 in root\r\n"},
        {"open missing.txt r", "open: Failed to open 'missing.txt' (r) at level 0 in root\r\n"},
        {"open missing.txt r -4", "open: Failed to open 'missing.txt' (r) at level 0 in root\r\n"},
        {"file mkdir sub; open sub w", "open: Access denied opening 'sub' for w access at level 0 in root\r\n"},
        {"file open missing.txt", "open: Failed to open 'missing.txt' (rb) at level 0 in root\r\n"},
    };
    for (const auto& c : cases) {
        ScriptOutcome r = run(c.first);
        EXPECT_EQ(r.status, 1) << c.first;
        EXPECT_EQ(r.result, "0") << c.first;
        EXPECT_EQ(error_msg(), c.second) << c.first;
    }
    EXPECT_EQ(run("open").status, 6);
}

// One retry: one attempt and one wait of about a second (not measured);
// the message names the retry count.
TEST_F(StreamCommands, OpenWithRetriesNamesThem) {
    ScriptOutcome r = run("open missing.txt rb 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "open: Failed to open 'missing.txt' (rb) after 1 retries at level 0 in root\r\n");
}

TEST_F(StreamCommands, OpenDecodesThePathWhileEscapeIsOn) {
    write_file("a b.txt", "x");
    // The braces stop the parser from touching the backslash, so it is open that turns backslash
    // and blank into a blank. With escape off the backslash stays in the name, and no such file
    // exists.
    EXPECT_NE(ok("set h [open {a\\ b.txt}]"), "0");
    ok("close $h");
    ok("option escape off");
    EXPECT_EQ(run("open {a\\ b.txt}").status, 1);
}

// ---- filesize, writefile, readfile ----

TEST_F(StreamCommands, Filesize) {
    write_file("ten.txt", "0123456789");
    EXPECT_EQ(ok("filesize ten.txt"), "10");
    EXPECT_EQ(ok("file size ten.txt"), "10");
    // A pattern is answered with 0 and no error, even though ten.txt matches it. A plain name that
    // is missing also gives "0", but with status 1.
    EXPECT_EQ(ok("filesize *.txt"), "0");
    ScriptOutcome r = run("filesize none.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(error_msg(), "filesize: Error accessing file 'none.txt' at level 0 in root\r\n");
}

// A sparse file above 4 GB: the 64-bit size is printed whole.
TEST_F(StreamCommands, FilesizeOfALargeFile) {
    std::error_code ec;
    write_file("big.bin", "");
    // The size is 5 times 2^30. Cut to 32 bits it would read 1073741824, so a narrow type anywhere
    // on the way to the result shows up.
    std::filesystem::resize_file("big.bin", 5368709120ull, ec);
    // Some file systems refuse a file of this size; that says nothing about the command, so the
    // test is skipped.
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    EXPECT_EQ(ok("filesize big.bin"), "5368709120");
    std::string listing = ok("ls big.bin -la -list");
    EXPECT_NE(listing.find(" 5368709120 big.bin}"), std::string::npos) << listing;
    listing = ok("ls big.bin -la");
    EXPECT_NE(listing.find("      5368709120 big.bin\r\n"), std::string::npos) << listing;
}

TEST_F(StreamCommands, Writefile) {
    EXPECT_EQ(ok("writefile w.txt {hello world}"), "1");
    EXPECT_EQ(read_file("w.txt"), "hello world");
    EXPECT_EQ(ok("writefile w.txt more -append"), "1");
    EXPECT_EQ(read_file("w.txt"), "hello worldmore");
    // A bare number limits how much of the text is written, and it works with -append too: "abc"
    // followed by the first 2 letters gives "abcab".
    EXPECT_EQ(ok("writefile w.txt abcdef 3"), "1");
    EXPECT_EQ(read_file("w.txt"), "abc");
    EXPECT_EQ(ok("writefile w.txt abcdef -append 2"), "1");
    EXPECT_EQ(read_file("w.txt"), "abcab");
    // A length past the text writes the text, never more.
    EXPECT_EQ(ok("writefile w.txt abc 100"), "1");
    EXPECT_EQ(read_file("w.txt"), "abc");
    EXPECT_EQ(ok("writefile w.txt {a\\tb\\n} -unescape"), "1");
    EXPECT_EQ(read_file("w.txt"), "a\tb\n");
    EXPECT_EQ(ok("writefile w.txt {a\\tb}"), "1");
    EXPECT_EQ(read_file("w.txt"), "a\\tb");
    // From a variable: its own value is decoded by -unescape.
    EXPECT_EQ(ok("set v {x\\ty}; writefile w.txt v -var"), "1");
    EXPECT_EQ(read_file("w.txt"), "x\\ty");
    // The decoding is done in the variable itself, not in a copy: v is 4 characters long before
    // this call and 3 after it, so later users of v see the changed text.
    EXPECT_EQ(ok("writefile w.txt v -var -unescape"), "1");
    EXPECT_EQ(read_file("w.txt"), "x\ty");
    EXPECT_EQ(var("v"), "x\ty");
    // A name that is not set and a name that is an array both fail, since neither has a single
    // text to write.
    for (const char* script : {"writefile w.txt nosuch -var", "array set arr {a 1}; writefile w.txt arr -var"}) {
        ScriptOutcome r = run(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_EQ(r.result, "0") << script;
    }
    // A file that cannot be opened gives "0" with status 0, so a script has to look at the result
    // to notice it.
    EXPECT_EQ(ok("writefile {} text"), "0");
    EXPECT_EQ(ok("writefile nodir/w.txt text"), "0");
    EXPECT_EQ(run("writefile w.txt").status, 6);
}

TEST_F(StreamCommands, ReadfileTextAndByteCountVariable) {
    // The length is given because a string built from the literal alone would stop at the zero
    // byte.
    write_file("r.txt", std::string("ab\0cd", 5));
    EXPECT_EQ(ok("readfile r.txt"), "ab");  // as text: up to the zero byte
    EXPECT_EQ(ok("readfile r.txt data"), "5");
    yarelVar* v = yarelGetVar(interp(), "data", -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size, 5);
    // Six bytes are compared although the size is 5: the value must be followed by a zero byte
    // that its size does not count.
    EXPECT_EQ(std::string(v->val, 6), std::string("ab\0cd\0", 6));
    EXPECT_EQ(ok("readfile r.txt -max 2 part"), "2");
    EXPECT_EQ(var("part"), "ab");
    EXPECT_EQ(ok("readfile r.txt -max -3"), "ab");  // negative counts as 0: the whole file
    write_file("empty.txt", "");
    // The variable held "keep" before, so the empty value below proves that an empty file
    // overwrites it.
    EXPECT_EQ(ok("set e keep; readfile empty.txt e"), "0");
    EXPECT_EQ(var("e"), "");
    EXPECT_EQ(ok("readfile empty.txt"), "");
    ScriptOutcome r = run("readfile none.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "readfile: File 'none.txt' not found at level 0 in root\r\n");
}

TEST_F(StreamCommands, ReadfileArray) {
    std::string ten;
    // Ten lines, each ended by CR LF. After the last ending one more read returns an empty line,
    // which makes the count 11.
    for (int i = 0; i < 10; ++i) ten += "line" + std::to_string(i) + "\r\n";
    write_file("ten.txt", ten);
    EXPECT_EQ(ok("readfile ten.txt -array L -max 2"), "11");  // every line read, the empty one at the end too
    EXPECT_EQ(ok("array size L"), "4");  // elements 0 to 3
    EXPECT_EQ(elem("L", "3"), "line3");
    EXPECT_EQ(ok("readfile ten.txt -array all"), "11");  // the empty read at the end is a line
    EXPECT_EQ(elem("all", "9"), "line9");
    // An empty text here means that element 10 exists; a missing one would give "<unset>".
    EXPECT_EQ(elem("all", "10"), "");

    write_file("gaps.txt", "a\n\nb\n");
    // The lines are "a", "", "b" and the empty one at the end, so 4. With -noblank the two empty
    // ones go and the numbering closes up, which moves "b" from element 2 to element 1.
    EXPECT_EQ(ok("readfile gaps.txt -array g"), "4");
    EXPECT_EQ(elem("g", "1"), "");
    EXPECT_EQ(elem("g", "2"), "b");
    EXPECT_EQ(ok("readfile gaps.txt -noblank -array n"), "2");
    EXPECT_EQ(elem("n", "1"), "b");
}

// ---- input_csv ----

TEST_F(StreamCommands, InputCsvRecords) {
    write_file("lines.csv", "a\nb c\nd\n");
    write_file("quoted.csv", "x,\"y,z\",,w  ,  v\r\n");
    write_file("empty.csv", "");
    // With a variable the result is the number of elements, 3 for lines.csv, but an empty file
    // gives an empty result and not "0". In quoted.csv the comma inside the quotes stays, the
    // empty field leaves no element, and w loses its trailing blanks while v keeps its leading
    // ones. A missing file is no error here.
    const std::vector<ResultCase> cases = {
        {"input_csv lines.csv", 0, "a {b c} d"},
        {"input_csv lines.csv v", 0, "3"},
        {"input_csv lines.csv - -max 2", 0, "a {b c}"},
        {"input_csv lines.csv -crlf", 0, "a\r\n {b c}\r\n d\r\n"},
        {"input_csv lines.csv - -max -1", 0, "a {b c} d"},
        {"input_csv lines.csv - -retries 500", 0, "a {b c} d"},
        {"input_csv quoted.csv", 0, "x y,z {w} {  v}"},
        {"input_csv missing.csv", 0, ""},
        {"input_csv empty.csv v", 0, ""},
        {"input_csv", 6, ""},
    };
    for (const ResultCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        // For the failing row only the status counts; its result is not compared.
        if (c.status == 0) {
            EXPECT_EQ(r.result, c.result) << c.script;
        }
    }
    ok("input_csv lines.csv v");
    EXPECT_EQ(var("v"), "a {b c} d");
}

TEST_F(StreamCommands, InputCsvArray) {
    write_file("rows.csv", "id,name\n\n1,\"Smith, J\"\n2,Lee\n");
    EXPECT_EQ(ok("input_csv rows.csv -array rows"), "");
    EXPECT_EQ(elem("rows", "0"), "id name");
    EXPECT_EQ(elem("rows", "1"), "1 {Smith, J}");  // blank lines are dropped before the count
    EXPECT_EQ(elem("rows", "2"), "2 Lee");
    // With -r the array is turned round: the record text is the key and its number the value.
    EXPECT_EQ(ok("input_csv rows.csv -array back -r"), "");
    EXPECT_EQ(elem("back", "2 Lee"), "2");
    // Element 1 exists although the limit is 1, and it holds just "1", the first field of its
    // record, without "Smith, J".
    EXPECT_EQ(ok("input_csv rows.csv -array one -max 1"), "");
    EXPECT_EQ(elem("one", "1"), "1");
}

// ---- file ----

TEST_F(StreamCommands, FilePathTexts) {
    // Set from here so that a script can pass exactly one backslash without having to quote it.
    set_var(interp(), "backslash", "\\", 0);
    // Read the backslashes twice: C++ halves each pair first, and the command may then decode what
    // is left. split gives four parts, drive, folder, name and extension, and keeps empty ones in
    // place, so "name" alone becomes two empty parts, the name and an empty extension. pathstrip
    // removes that many parts from the end, returns backslashes doubled unless -unix is given, and
    // gives nothing when asked for more parts than there are.
    const std::vector<ResultCase> cases = {
        {"file dirname {c:\\dir\\file.txt}", 0, "c:\\dir"},
        {"file dirname file.txt", 0, ""},
        {"file name {c:\\dir\\file.txt}", 0, "file.txt"},
        {"file extension {c:\\dir\\file.tar.gz}", 0, ".gz"},
        {"file extension .", 0, ""},
        {"file extension {dir.x\\file}", 0, ""},
        {"file isroot $backslash", 0, "1"},
        {"file isroot /", 0, "1"},
        {"file isroot c:/", 0, "1"},
        {"file isroot {c:\\\\}", 0, "1"},
        {"file isroot c:", 0, "0"},
        {"file isroot {c:\\dir}", 0, "0"},
        {"file split {c:\\my dir\\my file.txt}", 0, "c: {\\my dir\\} {my file} .txt"},
        {"file split /a/b/c.txt", 0, " /a/b/ c .txt"},
        {"file split name", 0, "  name "},
        {"file split a.b/c", 0, " a.b/ c "},
        {"file pathcount {c:\\\\a\\\\b/c}", 0, "4"},
        {"file pathcount {c:\\a\\b/c}", 0, "2"},  // always decoded: a backslash pair loses its backslash
        {"file pathcount /a//b/", 0, "2"},
        {"file pathstrip {c:\\a\\b\\c} 1", 0, "c:\\\\a\\\\b"},
        {"file pathstrip {c:\\\\a\\\\b\\\\c} 2 -unix", 0, "c:/a"},
        {"file pathstrip {c:\\a\\b} 5", 0, ""},
        {"file pathstrip {c:\\a\\b} -1", 0, "c:\\\\a\\\\b"},
        {"file pathstrip {c:\\a\\b}", 0, "c:\\\\a\\\\b"},
        {"file pathstrip {} 1", 0, ""},
#ifdef _WIN32
        // Full paths in the system's form, on a named drive (a rooted name
        // takes the current drive); the separator joined is a backslash.
        {"file resolve c:/a/b/../c", 0, "c:\\a\\c"},
        {"file resolve c:/a/b/ name", 0, "c:\\a\\b\\name"},
        {"file resolve c:/a/b name", 0, "c:\\a\\b\\name"},
        {"file resolve c:/a/b -addslash", 0, "c:\\a\\b\\"},
        {"file resolve c:/a/b/", 0, "c:\\a\\b"},
        {"file resolve {c:\\a\\b} - -unix", 0, "c:/a/b"},
        {"file resolve c:/ -", 0, "c:"},
        {"file normalize {c:/a/./b\\\\c}", 0, "c:\\a\\b\\c"},
        {"file normalize {c:/a/./b\\c}", 0, "c:\\a\\bc"},
        {"file normal_path c:/x/y/..", 0, "c:\\x"},
#else
        {"file resolve /a/b/../c", 0, "/a/c"},
        {"file resolve /a/b/ name", 0, "/a/b/name"},
        {"file resolve /a/b -addslash", 0, "/a/b/"},
        {"file resolve /a/b/", 0, "/a/b"},
        {"file resolve {\\a\\b} - -unix", 0, "/a/b"},
        {"file resolve / -", 0, "/"},
        {"file normalize {/a/./b\\\\c}", 0, "/a/b/c"},
        {"file normalize {/a/./b\\c}", 0, "/a/bc"},
        {"file normal_path /x/y/..", 0, "/x"},
#endif
        {"file ISROOT /", 0, "1"},
    };
    for (const ResultCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
}

TEST_F(StreamCommands, FileQueries) {
    write_file("plain.txt", "abc");
    // This file and link.lnk are empty, so the answers expected for them below can only come from
    // their names; the capitals check that the case of the extension does not matter.
    write_file("tool.EXE", "");
    write_file("link.lnk", "");
    std::filesystem::create_directory("sub");
    write_file("locked.txt", "x");
    // Taking the write permission away is what makes the readonly 1 and the writeable 0 of the
    // rows below.
    std::filesystem::permissions("locked.txt", std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    const std::string here = folder();
    // The order of the rows matters: the last ones create, rename and delete, so every query of
    // plain.txt has to come before its deletion. Rows that start with "set r keep" expect "keep"
    // because the command succeeds without touching the result.
    const std::vector<ResultCase> cases = {
        {"file exists plain.txt", 0, "1"},
        {"file exists sub/", 0, "1"},
        {"file exists {sub\\\\}", 0, "1"},
        {"file exists *.txt", 0, "1"},
        {"file exists none.txt", 0, "0"},
        {"file type plain.txt", 0, "file"},
        {"file type sub", 0, "directory"},
        {"file type link.lnk", 0, "link"},
        {"file type none", 0, ""},
        {"file executable tool.EXE", 0, "1"},
        {"file executable plain.txt", 0, "0"},
        {"set r keep; file executable none.exe", 0, "keep"},
        {"file isfile plain.txt", 0, "1"},
        {"file isfile sub", 0, "0"},
        {"file isdirectory sub", 0, "1"},
        {"file readable plain.txt", 0, "1"},
        {"file readable none.txt", 0, "0"},
        {"file writeable plain.txt", 0, "1"},
        {"file writeable locked.txt", 0, "0"},
        {"file writeable sub", 0, "1"},
#ifdef _WIN32
        // Names that are short already are their own short names.
        {"file attributes plain.txt", 0, "-archive 1 -hidden 0 -system 0 -readonly 0 -longname plain.txt -shortname plain.txt"},
        {"file attributes locked.txt", 0, "-archive 1 -hidden 0 -system 0 -readonly 1 -longname locked.txt -shortname locked.txt"},
        {"file attributes sub", 0, "-archive 0 -hidden 0 -system 0 -readonly 0 -longname sub -shortname sub"},
#else
        {"file attributes plain.txt", 0, "-archive 1 -hidden 0 -system 0 -readonly 0 -longname plain.txt -shortname {}"},
        {"file attributes locked.txt", 0, "-archive 1 -hidden 0 -system 0 -readonly 1 -longname locked.txt -shortname {}"},
        {"file attributes sub", 0, "-archive 0 -hidden 0 -system 0 -readonly 0 -longname sub -shortname {}"},
#endif
        {"set r keep; file attributes *.txt", 0, "keep"},
        {"set r keep; file attributes none", 0, "keep"},
#ifndef _WIN32
        {"file volumes", 0, "C:/ "},
#endif
        {"file mkdir made", 0, "1"},
        {"file rename made made2", 0, "1"},
        {"file delete plain.txt", 0, "1"},
        {"file unlink none.txt", 0, "0"},
    };
    for (const ResultCase& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
    }
    // The results above are only what the commands claim; these two lines check the folder itself.
    EXPECT_TRUE(exists("made2"));
    EXPECT_FALSE(exists("plain.txt"));
    // The path differs from machine to machine, so only its presence is checked.
    EXPECT_FALSE(ok("file exepath").empty());
#ifdef _WIN32
    // Every drive of the machine, C among them, each with a blank after it
    // but Z.
    const std::string volumes = ok("file volumes");
    EXPECT_NE(volumes.find("C:/ "), std::string::npos) << volumes;
    EXPECT_TRUE(std::regex_match(volumes, std::regex("([A-Y]:/ )*(Z:/)?"))) << volumes;
#endif
}

TEST_F(StreamCommands, FileStat) {
    write_file("s.txt", "12345");
    EXPECT_EQ(ok("file stat s.txt st"), "1");
    EXPECT_EQ(elem("st", "size"), "5");
    EXPECT_EQ(elem("st", "drive"), "C");
    EXPECT_EQ(elem("st", "dev"), "2");
    EXPECT_EQ(elem("st", "rdev"), "2");
    EXPECT_EQ(ok("array size st"), "12");
    // The mode's file type is a regular file.
    EXPECT_EQ(std::stoul(elem("st", "mode")) & 0xF000u, 0x8000u);
    EXPECT_NE(elem("st", "mtime"), "0");
    // A second call with the same name is refused rather than overwriting the array.
    ScriptOutcome r = run("file stat s.txt st");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "file stat: Variable 'st' already exists at level 0 in root\r\n");
    // A missing file is answered with "0" and status 0, and no variable is left behind, so the
    // name stays free for a later call.
    EXPECT_EQ(ok("file stat none.txt other"), "0");
    EXPECT_EQ(yarelGetVar(interp(), "other", -1), nullptr);
    EXPECT_EQ(run("file stat s.txt").status, 6);
}

TEST_F(StreamCommands, FileSubcommandWordCountsAndUnknownWords) {
    const std::vector<ResultCase> cases = {
        {"file", 6, ""},
        {"file exists", 6, ""},
        {"file exists a b", 6, ""},
        {"file dirname", 6, ""},
        {"file close", 6, ""},
        {"file eof 1 2", 6, ""},
        {"file isfile a b", 6, ""},
    };
    // Only the status is compared here; the result column of this table is not used.
    for (const ResultCase& c : cases) EXPECT_EQ(run(c.script).status, c.status) << c.script;
    // An unknown word is an ordinary failure with status 1, not a wrong word count.
    ScriptOutcome r = run("file frobnicate x");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "file: Invalid command 'frobnicate' at level 0 in root\r\n");
    // plain.txt has not been written yet at this point, so this is the case of a missing file.
    r = run("file runtype plain.txt -v");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "file runtype: Error checking file at level 0 in root\r\n");
#ifdef _WIN32
    // A file that is there but no program is of no known kind.
    write_file("plain.txt", "no program");
    r = run("file runtype plain.txt -v");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "unknown");
    EXPECT_EQ(run("file runtype plain.txt").result, "-1");
#else
    // Where there are no program kinds, an existing file fails the same way.
    write_file("plain.txt", "no program");
    EXPECT_EQ(run("file runtype plain.txt").status, 1);
#endif
}

// A forwarded subcommand runs its handler with the subcommand word first.
TEST_F(StreamCommands, FileMessagesNameTheSubcommand) {
    ScriptOutcome r = run("file gets 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "gets: Exception. Check file handle at level 0 in root\r\n");
    r = run("file size none.txt");
    // Called directly, the same handler starts its message with "filesize", as the Filesize test
    // shows; the prefix follows the first word it is given.
    EXPECT_EQ(error_msg(), "size: Error accessing file 'none.txt' at level 0 in root\r\n");
}

// The result spells out what was handed over: the word count, the first two words, and ":data" if
// private data came along. The status 4 is used nowhere else in these tests, so seeing it again
// proves that it was passed through.
int fake_crc(yarelInterp* interp, int argc, char** argv, void* privdata) {
    std::string text = std::to_string(argc) + ":" + argv[0] + ":" + argv[1] + (privdata ? ":data" : "");
    yarelSetResult(interp, text.c_str(), 0);
    return 4;
}

TEST_F(StreamCommands, FileCrcRunsTheRegisteredPluginCommand) {
    // This has to run before the registration below, while no file_crc command exists.
    ScriptOutcome r = run("file crc any.bin");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(error_msg(), "file crc: lib yarel_crc is not loaded\r\n");
    // The command's own data is not handed to it (the registry owns it).
    ASSERT_EQ(yarelRegisterCommand(interp(), "file_crc", fake_crc, yarelAllocProcData(), 0), 0);
    r = run("file CRC any.bin");
    EXPECT_EQ(r.status, 4);
    // The handler gets the name of the registered command as its first word, in place of the "CRC"
    // that was typed.
    EXPECT_EQ(r.result, "2:file_crc:any.bin");
}

int fake_md5(yarelInterp* interp, int argc, char** argv, void*) {
    std::string text = std::to_string(argc) + ":" + argv[0] + ":" + argv[1];
    yarelSetResult(interp, text.c_str(), 0);
    return 0;
}

TEST_F(StreamCommands, FileMd5RunsTheDigestCommand) {
    write_file("abc.txt", "abc");
    // Where the real command is present it is used, and the value expected is the well-known MD5
    // digest of the text "abc".
    if (yarelGetCommand(interp(), "md5_file")) {
        EXPECT_EQ(ok("file md5 abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
        return;
    }
    ASSERT_EQ(yarelRegisterCommand(interp(), "md5_file", fake_md5, nullptr, 0), 0);
    // Unlike crc, which passes the command's own name, md5 hands over the subcommand word, so the
    // first word is "md5" and not "md5_file".
    EXPECT_EQ(ok("file md5 abc.txt"), "2:md5:abc.txt");
}

}  // namespace
