// Decoding terminal input bytes into the console runtime's key codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console_io.h"
#include "platform/keyboard.h"

namespace {

// Runs the decoder over a byte string and returns the key codes as a list. At most 64 codes fit.
// When asked, it also passes on how many bytes were used, which the tests of unfinished input
// need.
std::vector<int> decode(const std::string& bytes, bool at_end, size_t* consumed = nullptr) {
    int out[64];
    size_t count = 0;
    size_t used = platform_decode_keys(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), at_end,
                                       out, 64, &count);
    if (consumed) *consumed = used;
    return std::vector<int>(out, out + count);
}

// Ordinary keys give one code; extended keys give two, a prefix of 0 or 224 and then a scan code,
// so the up arrow becomes 224, 72. The locale is set first because the POSIX decoding of non-ASCII
// bytes expects a UTF-8 terminal.
TEST(KeyDecoder, MapsTerminalSequencesToScanCodePairs) {
    ::setenv("LC_ALL", "C.UTF-8", 1);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"plain letters", "aZ", {97, 90}},
        {"enter and tab", "\r\t", {13, 9}},
        {"erase key as backspace", "\x7f", {8}},
        {"control keys", std::string("\x03\x1a", 2), {3, 26}},
        {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {224, 72, 224, 80, 224, 77, 224, 75}},
        {"application-mode arrows", "\x1bOA\x1bOD", {224, 72, 224, 75}},
        {"home and end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {224, 71, 224, 79, 224, 71, 224, 79}},
        {"page up and down", "\x1b[5~\x1b[6~", {224, 73, 224, 81}},
        {"insert and delete", "\x1b[2~\x1b[3~", {224, 82, 224, 83}},
        {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F1, F5, F10 as numbered keys", "\x1b[11~\x1b[15~\x1b[21~", {0, 59, 0, 63, 0, 68}},
        {"F11 and F12", "\x1b[23~\x1b[24~", {224, 133, 224, 134}},
        {"control arrows", "\x1b[1;5C\x1b[1;5D", {224, 116, 224, 115}},
        {"shifted arrow as plain arrow", "\x1b[1;2A", {224, 72}},
        {"unknown sequence dropped", "\x1b[99~x", {120}},
        {"lone escape at the end", "\x1b", {27}},
        {"escape then a letter", "\x1bq", {27, 113}},
        {"two escapes", "\x1b\x1b", {27, 27}},
#ifdef _WIN32
        // The console of Windows is never a UTF-8 terminal: its bytes are
        // code page 437 already and pass unchanged.
        {"UTF-8 bytes of a letter pass unchanged", "\xc3\xa9", {195, 169}},
        {"UTF-8 bytes of a box character pass unchanged", "\xe2\x95\x94", {226, 149, 148}},
#else
        {"UTF-8 letter to code page 437", "\xc3\xa9", {130}},
        {"UTF-8 box character", "\xe2\x95\x94", {201}},
        {"character without a code page 437 form", "\xe2\x82\xac", {'?'}},
#endif
    };
    // The input is marked as complete, so a lone Escape is decided at once and not held back for
    // more bytes.
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, true), c.keys) << c.what;
    ::unsetenv("LC_ALL");
}

TEST(KeyDecoder, LeavesUnfinishedSequencesForMoreBytes) {
    size_t used = 99;
    // The letter is delivered, but the Escape might begin a sequence and is kept back. Only one
    // byte counts as used, and the caller must offer the Escape again together with the bytes that
    // follow.
    EXPECT_EQ(decode("a\x1b", false, &used), std::vector<int>{97});
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(decode("\x1b[1;5", false, &used), std::vector<int>{});
    // An unfinished sequence is left whole: no byte of it is used and no key comes out.
    EXPECT_EQ(used, 0u);
    // Once no more bytes follow, an unfinished sequence is an Escape and keys.
    EXPECT_EQ(decode("\x1b[", true, &used), (std::vector<int>{27, '['}));
    EXPECT_EQ(used, 2u);
}

// The letter takes one place and the arrow two, which fills all three. The bytes used are 1 + 3 =
// 4, so "b" stays in the input for the next call. Cutting a pair in half would leave a prefix
// without its scan code.
TEST(KeyDecoder, StopsAtTheOutputCapacity) {
    int out[3];
    size_t count = 0;
    const unsigned char bytes[] = {'a', 0x1b, '[', 'A', 'b'};
    size_t used = platform_decode_keys(bytes, sizeof bytes, true, out, 3, &count);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(used, 4u);
    EXPECT_EQ(out[1], 224);
    EXPECT_EQ(out[2], 72);
}

// In an attribute blue is bit 0 and red is bit 2, while terminal colours have them the other way
// round. For 0x1E the text colour is 6 plus the bright bit; 6 with its outer bits swapped is 3,
// giving 93, and background 1 becomes 4, giving 44.
TEST(ConsoleColourSequences, SwapRedAndBlueBits) {
    struct Case {
        int attribute;
        const char* sequence;
    } cases[] = {
        {0x07, "\x1b[37;40m"}, {0x1E, "\x1b[93;44m"}, {0x0C, "\x1b[91;40m"}, {0x09, "\x1b[94;40m"},
        {0x01, "\x1b[34;40m"}, {0x04, "\x1b[31;40m"}, {0x40, "\x1b[30;41m"}, {0xF0, "\x1b[30;107m"},
        {0x8B, "\x1b[96;100m"},
    };
    for (const Case& c : cases) {
        // The longest sequences have nine characters, such as the one for 0x8B, so 16 bytes leave
        // room for the terminator.
        char seq[16];
        platform_console_colour_sequence(c.attribute, seq);
        EXPECT_STREQ(seq, c.sequence) << c.attribute;
    }
}

TEST(CodePage437, HighBytesBecomeTheirUnicodeCharacters) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    } cases[] = {{0xC9, "\xe2\x95\x94"}, {0xCD, "\xe2\x95\x90"}, {0xB3, "\xe2\x94\x82"}, {0xDB, "\xe2\x96\x88"},
                 {0x82, "\xc3\xa9"},     {0xE1, "\xc3\x9f"},     {0xFF, "\xc2\xa0"},     {0x41, "A"}};
    for (const Case& c : cases) {
        char out[4];
        int n = platform_cp437_to_utf8(c.byte, out);
        // The string is built from the returned length, so the test does not depend on a
        // terminator after the bytes.
        EXPECT_EQ(std::string(out, size_t(n)), c.utf8) << int(c.byte);
    }
}

}  // namespace
