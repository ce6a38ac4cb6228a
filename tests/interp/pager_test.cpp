// The colouring printer and the pager: colours read back from the escape
// sequences a pseudo-terminal receives, page prompts answered with keys
// typed into it, and the one-pass listing when nobody can page.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "interp/pager.h"
#include "platform/capture_output.h"
#include "platform/console_io.h"
#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "support/console.h"
#include "tests/kit/script_fixture.h"

namespace {

// Reads terminal output back as text and the attribute of every character.
struct Painted {
    std::string text;
    std::vector<int> attributes;
    // One hex digit per character: the foreground of each.
    std::string foregrounds() const {
        std::string map;
        for (int a : attributes) map += "0123456789ABCDEF"[a & 0x0F];
        return map;
    }
};

Painted paint(const std::string& raw) {
    static std::map<std::string, int> colours = [] {
        std::map<std::string, int> m;
        for (int a = 0; a < 256; ++a) {
            char sequence[16];
            int n = platform_console_colour_sequence(a, sequence);
            m.emplace(std::string(sequence, size_t(n)), a);
        }
        return m;
    }();
    Painted out;
    int attribute = 7;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\x1b') {
            size_t end = i + 1;
            if (end < raw.size() && raw[end] == '[') ++end;
            while (end < raw.size() && !std::isalpha((unsigned char)raw[end])) ++end;
            std::string sequence = raw.substr(i, end - i + 1);
            auto found = colours.find(sequence);
            if (found != colours.end()) attribute = found->second;
            i = end;
            continue;
        }
        if (raw[i] == '\r' || raw[i] == '\n') continue;
        out.text += raw[i];
        out.attributes.push_back(attribute);
    }
    return out;
}

class PagerTerminal : public ::testing::Test {
protected:
    pty_session pty;
    bool started = false;
    void start(int columns, int rows) {
        ::setenv("LC_ALL", "C", 1);
        platform_keyboard_reset();
        started = pty_session_start(&pty, columns, rows);
        if (!started) return;
        console_open(1);
        EXPECT_EQ(console_kbhit(), 0);  // raw mode before any key is typed
        pty_session_read(&pty, 20);
        print_colourised(1, nullptr, 0, nullptr, 0, 0, 0, 0, 0);
    }
    void SetUp() override {
        start(100, 30);
        if (!started) GTEST_SKIP() << "no pseudo-terminal";
    }
    void TearDown() override {
        if (started) {
            platform_keyboard_reset();
            pty_session_stop(&pty);
        }
        ::unsetenv("LC_ALL");
        reset_text_colour();
    }
    std::string output(int wait_ms = 100) { return pty_session_read(&pty, wait_ms); }
    void type(const std::string& keys) { pty_session_send(&pty, keys.data(), keys.size()); }
    // Colours one line as the pager does, with keyword colour 12 so that
    // keywords and operators can be told apart.
    Painted colour(const char* line, std::vector<const char*> keywords = {}, int16_t nocase = 0) {
        std::vector<char*> words;
        for (const char* k : keywords) words.push_back(const_cast<char*>(k));
        print_colourised(0, words.data(), int(words.size()), line, 0, 12, 0, 14, nocase);
        return paint(output());
    }
};

TEST_F(PagerTerminal, EachKindOfTokenHasItsColour) {
    struct Case {
        const char* line;
        std::vector<const char*> keywords;
        const char* foregrounds;
    } cases[] = {
        {"set x $y.z 12", {"set"}, "CCC777AAAA766"},
        {"a2 .5 0x1F", {}, "7776676666"},
        {"{[x]}();", {}, "FF7FFFFF"},
        {"x + y", {}, "77B77"},
        {"put # note", {}, "7777222222"},
        {"${a b}c d", {}, "AAAAAAA77"},
        {"settle set.x set", {"set"}, "7777777777777CCC"},
        {"myproc 1", {"#myproc"}, "DDDDDD76"},
        {"SET a", {"set"}, "77777"},
        {"== a", {"=="}, "CC77"},
        {"puts \"a\\\"b\" $c", {"puts"}, "CCCC7EEEEEE7AA"},
        {"a\\\"b", {}, "7777"},
        // Only the quote (and a second backslash) is taken by a backslash.
        {"\\$x \\[1]", {}, "7AA77F6F"},
        {"a\\\\\"b\"", {}, "777EEE"},
    };
    for (const Case& c : cases) {
        print_colourised(1, nullptr, 0, nullptr, 0, 0, 0, 0, 0);
        Painted p = colour(c.line, c.keywords);
        EXPECT_EQ(p.text, c.line) << c.line;
        EXPECT_EQ(p.foregrounds(), c.foregrounds) << c.line;
    }
    Painted nocase = colour("SET a", {"set"}, 1);
    EXPECT_EQ(nocase.foregrounds(), "CCC77");
}

TEST_F(PagerTerminal, StringsAndBlockCommentsCarryOverToTheNextLine) {
    EXPECT_EQ(colour("puts \"abc").foregrounds(), "77777EEEE");
    Painted second = colour("def\" x");
    EXPECT_EQ(second.foregrounds(), "EEEE77");
    EXPECT_EQ(colour("/* one").foregrounds(), "222222");
    EXPECT_EQ(colour("two */ x").foregrounds(), "22222277");
    // A reset forgets an open string.
    colour("\"open");
    print_colourised(1, nullptr, 0, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(colour("x").foregrounds(), "7");
}

TEST_F(PagerTerminal, BackgroundAndEndMarker) {
    char* keywords[] = {const_cast<char*>("set"), const_cast<char*>("#p")};
    print_colourised(0, keywords, 2, "set p + 1", 1, 11, 0x10, 14, 0);
    std::string raw = output();
    Painted p = paint(raw);
    ASSERT_EQ(p.text, "set p + 1\x11\xD9");
    EXPECT_EQ(p.attributes[0], 0x1B);  // keyword: background | keyword colour
    EXPECT_EQ(p.attributes[4], 0x1D);  // procedure: background | 13
    EXPECT_EQ(p.attributes[6], 0x1B);  // operator: background | 11
    EXPECT_EQ(p.attributes[8], 6);
    EXPECT_EQ(p.attributes[9], 15);
    EXPECT_EQ(p.attributes[10], 15);
    EXPECT_NE(raw.find("\r\n"), std::string::npos);
    // An empty line is its marker and the line end.
    print_colourised(0, nullptr, 0, "", 1, 11, 0, 14, 0);
    EXPECT_EQ(paint(output()).text, "\x11\xD9");
}

TEST_F(PagerTerminal, ScriptListingColoursCommandsAndTheScriptsOwnProcedures) {
    YarelScript script;
    std::vector<std::string> lines = {"proc greet {n} {", "  return $n", "}", "greet 1"};
    std::vector<char*> p;
    for (std::string& l : lines) p.push_back(l.data());
    EXPECT_EQ(yarelListScript(script.interp(), p.data(), 4, 0, 0), 0);
    Painted shown = paint(output());
    ASSERT_EQ(shown.text, "proc greet {n} {  return $n}greet 1");
    // Registered commands in 11, the text's own procedure in 13.
    EXPECT_EQ(shown.foregrounds(), "BBBB7DDDDD7F7F7F77BBBBBB7AAFDDDDD76");
}

std::vector<std::string> numbered_lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

std::vector<char*> pointers(std::vector<std::string>& lines) {
    std::vector<char*> p;
    for (std::string& l : lines) p.push_back(l.data());
    return p;
}

// Runs page_lines on another thread while the test answers its prompts.
class PagerSession {
public:
    PagerSession(pty_session* pty, std::vector<std::string> lines, int16_t title)
        : pty_(pty), lines_(std::move(lines)), pointers_(pointers(lines_)) {
        thread_ = std::thread([this, title] {
            result_ = page_lines(pointers_.data(), int(pointers_.size()), 16, 0, 0, 0, 1, title, nullptr, 0);
        });
    }
    ~PagerSession() {
        if (thread_.joinable()) {
            pty_session_hang_up(pty_);  // a pager still waiting sees no keyboard and returns
            thread_.join();
        }
    }
    // Everything written until the text appears (or two seconds pass).
    std::string until(const std::string& text) {
        std::string seen;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline)
            seen += pty_session_read(pty_, 50);
        return seen;
    }
    int finish() {
        thread_.join();
        return result_;
    }

private:
    pty_session* pty_;
    std::vector<std::string> lines_;
    std::vector<char*> pointers_;
    std::thread thread_;
    int result_ = -1;
};

class PagerKeys : public PagerTerminal {
protected:
    void SetUp() override {
        start(80, 25);
        if (!started) GTEST_SKIP() << "no pseudo-terminal";
    }
};

TEST_F(PagerKeys, PagesOf23LinesOn25RowsAndTheKeysMoveThroughThem) {
    PagerSession pager(&pty, numbered_lines(60), 0);
    std::string page = pager.until(PAGER_MORE_PROMPT);
    EXPECT_NE(page.find("line 22\r\n"), std::string::npos);
    EXPECT_EQ(page.find("line 23"), std::string::npos);

    type("x");  // goes on without clearing
    page = pager.until(PAGER_MORE_PROMPT);
    EXPECT_NE(page.find("line 23\r\n"), std::string::npos);
    EXPECT_NE(page.find("line 45\r\n"), std::string::npos);
    EXPECT_EQ(page.find("line 46"), std::string::npos);

    type("\x1b[5~");  // PgUp: back two pages from the last line shown, to line 0
    page = pager.until(PAGER_MORE_PROMPT);
    EXPECT_NE(page.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(page.find("line 0\r\n"), std::string::npos);
    EXPECT_EQ(page.find("line 23"), std::string::npos);

    type("\x1b[F");  // End: the last page starts at 60 - 60 mod 23 = 46
    page = pager.until(PAGER_END_PROMPT);
    EXPECT_NE(page.find("line 46\r\n"), std::string::npos);
    EXPECT_NE(page.find("line 59\r\n"), std::string::npos);
    EXPECT_EQ(page.find("line 45"), std::string::npos);
    EXPECT_EQ(page.find(PAGER_MORE_PROMPT), std::string::npos);

    type("\x1b[H");  // Home at the end: shown again from line 0
    page = pager.until(PAGER_MORE_PROMPT);
    EXPECT_NE(page.find("line 0\r\n"), std::string::npos);

    type("\x1b");
    EXPECT_EQ(pager.finish(), 27);
}

TEST_F(PagerKeys, TitleLineIsWhiteOnBlueAndOnlyEscapeLeavesTheEnd) {
    std::vector<std::string> lines = numbered_lines(5);
    lines[0] = "Title";
    PagerSession pager(&pty, lines, 1);
    // The page size is at most the line count, so a listing that fits has
    // its More prompt after the last line, then the end prompt.
    std::string page = pager.until(PAGER_MORE_PROMPT);
    type(" ");
    page += pager.until(PAGER_END_PROMPT);
    Painted p = paint(page);
    size_t title = p.text.find("Title");
    ASSERT_NE(title, std::string::npos);
    EXPECT_EQ(p.attributes[title], 0x1F);
    EXPECT_NE(p.text.find("Title" + std::string(74, ' ')), std::string::npos);  // "%-79s"
    size_t prompt = p.text.find(PAGER_END_PROMPT);
    ASSERT_NE(prompt, std::string::npos);
    EXPECT_EQ(p.attributes[prompt], 112);

    type("q");  // any other key shows the listing again, from the top
    page = pager.until(PAGER_MORE_PROMPT);
    EXPECT_NE(page.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(page.find("line 4\r\n"), std::string::npos);
    type("\x1b");
    EXPECT_EQ(pager.finish(), 27);
}

TEST_F(PagerKeys, InputAtItsEndPrintsEverythingOnceWithoutPrompts) {
    pty_session_hang_up(&pty);
    std::vector<std::string> lines = numbered_lines(60);
    std::vector<char*> p = pointers(lines);
    EXPECT_EQ(page_lines(p.data(), 60, 16, 0, 0, 0, 1, 0, nullptr, 0), 0);
    std::string shown = output();
    EXPECT_NE(shown.find("line 59\r\n"), std::string::npos);
    EXPECT_EQ(shown.find("-- More"), std::string::npos);
    EXPECT_EQ(shown.find("-- End"), std::string::npos);
}

TEST(PagerPipe, WithoutATerminalTheLinesArePrintedOnce) {
    std::vector<std::string> lines = {"Head", "a", "", "b"};
    std::vector<char*> p = pointers(lines);
    ASSERT_TRUE(capture_output_start());
    int key = page_lines(p.data(), 4, 16, 0, 0, 0, 1, 1, nullptr, 0);
    std::string shown = capture_output_stop();
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shown, "Head" + std::string(75, ' ') + "\r\na\r\n\r\nb\r\n");
    // Nothing to show.
    EXPECT_EQ(page_lines(nullptr, 3, 16, 0, 0, 0, 1, 1, nullptr, 0), 0);
    EXPECT_EQ(page_lines(p.data(), 0, 16, 0, 0, 0, 1, 1, nullptr, 0), 0);
}

}  // namespace
