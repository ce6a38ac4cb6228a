// Reading one line at a time into a fixed buffer: line ends, tabs, long
// lines with and without skipping their rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/fgetstrw.h"

namespace {

// The outcome of one fgetstr call. The result is 10, the code of LF, for a line and -1 at the end
// of the file.
struct Read {
    int result;
    std::string text;
};

// Puts the content in a temporary file and calls fgetstr until it reports the end. The final -1 is
// stored too, which is why every expected list closes with {-1, ""}.
std::vector<Read> read_all(const std::string& content, int len, int tab_width, short discard) {
    FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    std::vector<Read> out;
    // Room for len characters and a terminator, then 16 marker bytes that reveal a write beyond
    // them.
    std::vector<char> buffer(size_t(len) + 1 + 16, '#');
    // The bound of 100 calls makes a reader that never reports the end fail on the number of
    // results instead of hanging.
    for (int guard = 0; guard < 100; ++guard) {
        int r = fgetstr(f, buffer.data(), len, tab_width, discard);
        // Copies up to the terminator, so fgetstr has to leave a terminated text even when it
        // returns -1.
        out.push_back({r, buffer.data()});
        // Nothing past the terminator's slot may be touched.
        for (size_t i = size_t(len) + 1; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');
        if (r == -1) break;
    }
    std::fclose(f);
    return out;
}

TEST(LineReader, SplitsLinesAndReportsTheEnd) {
    // Without skipping, a line that exactly fills the buffer leaves its line end unread: "abc\r\n"
    // with length 3 gives "abc" and then "". With skipping, the line end goes too and "d" follows
    // at once. A last line without LF still returns 10.
    struct Case {
        const char* what;
        std::string content;
        int len, tabs;
        short discard;
        std::vector<Read> expected;
    } cases[] = {
        {"CR LF and a last line without LF", "ab\r\ncd", 10, 0, 0, {{10, "ab"}, {10, "cd"}, {-1, ""}}},
        {"empty lines", "\n\nx\n", 10, 0, 0, {{10, ""}, {10, ""}, {10, "x"}, {-1, ""}}},
        {"empty file", "", 10, 0, 0, {{-1, ""}}},
        {"tab expanded", "a\tb\n", 10, 2, 0, {{10, "a  b"}, {-1, ""}}},
        {"tab kept without width", "a\tb\n", 10, 0, 0, {{10, "a\tb"}, {-1, ""}}},
        {"tab expansion bounded by the buffer", "ab\t\n", 4, 8, 0, {{10, "ab  "}, {10, ""}, {-1, ""}}},
        {"long line read on", "abcdefg\nh\n", 3, 0, 0, {{10, "abc"}, {10, "def"}, {10, "g"}, {10, "h"}, {-1, ""}}},
        {"long line rest skipped", "abcdefg\nh\n", 3, 0, 1, {{10, "abc"}, {10, "h"}, {-1, ""}}},
        {"line of exactly the buffer's length", "abc\r\nd\n", 3, 0, 0, {{10, "abc"}, {10, ""}, {10, "d"}, {-1, ""}}},
        {"no room skips whole lines", "abc\nd", 0, 0, 0, {{10, ""}, {10, ""}, {-1, ""}}},
        {"exact length with its rest skipped", "abc\nd\n", 3, 0, 1, {{10, "abc"}, {10, "d"}, {-1, ""}}},
    };
    for (const Case& c : cases) {
        std::vector<Read> got = read_all(c.content, c.len, c.tabs, c.discard);
        // Fatal, because the loop below indexes both lists by the same position.
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, c.expected[i].result) << c.what << " line " << i;
            EXPECT_EQ(got[i].text, c.expected[i].text) << c.what << " line " << i;
        }
    }
}

TEST(LineReader, GuardsTheSkippingOfAnEndlessLine) {
    // One line of 250000 characters without LF. Ten are stored, and skipping the rest runs long
    // enough to trip the loop guard.
    std::string content(250000, 'x');
    FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    char buffer[11];
    // The guard reports on standard output, so the output is captured around this one call.
    testing::internal::CaptureStdout();
    int r = fgetstr(f, buffer, 10, 0, 1);
    std::string printed = testing::internal::GetCapturedStdout();
    std::fclose(f);
    EXPECT_EQ(r, -1);
    // rfind with start 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(printed.rfind("FATAL: Loop guard in ", 0), 0u) << printed;
    EXPECT_NE(printed.find(":fgetstr, line: "), std::string::npos);
    EXPECT_EQ(fgetstr(nullptr, buffer, 10, 0, 0), -1);
}

}  // namespace
