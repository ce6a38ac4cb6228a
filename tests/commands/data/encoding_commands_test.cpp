// Encodings and digests: URL encoding, MD5 of texts, variables and files,
// base64, the UTF-16 worker and its readers, and the keyed scrambler.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands/data/encoding_commands.h"
#include "interp/options.h"
#include "support/digests.h"
#include "tests/kit/path_forms.h"
#include "tests/kit/script_cases.h"

namespace {

// Runs the to_wchar worker as `string to_wchar` does.
int to_wchar(yarelInterp* interp, std::vector<std::string> words) {
    words.insert(words.begin(), "to_wchar");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return yarelToWchar(interp, static_cast<int>(words.size()), argv.data(), nullptr);
}

std::string temp_path(const std::string& name) { return ::testing::TempDir() + "yarel_encoding_" + name; }

}  // namespace

TEST(EncodingCommands, UrlEncodingOfReservedAndHighBytes) {
    expectScriptCases({
        {"urlencode {a b&c}", 0, "a+b%26c", nullptr},
        {"urlencode \xE9", 0, "%E9", nullptr},
        {"urlencode {$-_.!*'(),}", 0, "$-_.!*'(),", nullptr},
        {"urlencode {/?:@=+%~}", 0, "%2F%3F%3A%40%3D%2B%25%7E", nullptr},
        {"urlencode Az09", 0, "Az09", nullptr},
        {"urlencode {}", 0, "", nullptr},
        {"urldecode a+b%26c", 0, "a b&c", nullptr},
        {"urldecode 100%", 0, "100%", nullptr},
        {"urldecode %4", 0, "%4", nullptr},
        {"urldecode %zz1", 0, "", nullptr},
        {"urldecode ab%00cd", 0, "ab", nullptr},
        {"urldecode %41%e9", 0, "A\xE9", nullptr},
        {"urldecode x%4gy", 0, "x\x04y", nullptr},
        {"urlencode", 6, "", nullptr},
        {"urlencode a b", 6, "", nullptr},
    });
}

TEST(EncodingCommands, Md5OfPublishedVectorsAndOfAVariablesBytes) {
    expectScriptCases({
        {"md5 {}", 0, "d41d8cd98f00b204e9800998ecf8427e", nullptr},
        {"md5 abc", 0, "900150983cd24fb0d6963f7d28e17f72", nullptr},
        {"md5 {message digest}", 0, "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"md5 {The quick brown fox jumps over the lazy dog}", 0, "9e107d9d372bb6826bd81d3542a419d6", nullptr},
        {"set v abc; md5 v -var", 0, "900150983cd24fb0d6963f7d28e17f72", nullptr},
        {"md5 v", 0, "9e3669d19b675bd57058fd4664205d2a", nullptr},
        {"md5", 6, "", nullptr},
    });
    // Every stored byte counts, the NUL inside included.
    char expected[33];
    md5_string(expected, "a\0b", 3);
    YarelScript script;
    ScriptOutcome r = script.run("binary set v {a\\x00b}; md5 v -var");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, expected);
    expectErrorMessages({{"md5 nosuch -var", "md5: Variable 'nosuch' not found at level 0 in root\r\n"}});
}

TEST(EncodingCommands, Md5OfAVariableWhoseSizeFieldOutgrewItsValue) {
    // A size field left from an earlier, longer byte value counts as the
    // text's length, never as bytes beyond the value.
    YarelScript script;
    ASSERT_EQ(script.run("binary set v {0123456789abcdef0123456789abcdef}").status, 0);
    yarelVar* v = yarelGetVar(script.interp(), "v", -1);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(set_var(script.interp(), "v", "abc", -1), 0);
    EXPECT_EQ(script.run("md5 v -var").result, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(script.run("binary length v").result, "3");
}

TEST(EncodingCommands, Md5FileReadsTheFileAndFollowsTheEscapeOption) {
    const std::string path = temp_path("abc.txt");
    const std::string empty = temp_path("empty.txt");
#ifdef _WIN32
    // The system's paths hold backslashes: while escape is on they are
    // decoded, so the path is written escaped (each backslash doubled); the
    // plain path then loses its separators. While escape is off the plain
    // path names the file. (Windows allows no TAB in a name.)
    { std::ofstream(path, std::ios::binary) << "abc"; }
    { std::ofstream(empty, std::ios::binary); }
    YarelScript script;
    EXPECT_EQ(script.run("md5_file {" + doubled(path) + "}").result, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(script.run("md5_file {" + doubled(empty) + "}").result, "0");
    EXPECT_EQ(script.run("md5_file {" + doubled(temp_path("missing.txt")) + "}").result, "0");
    EXPECT_EQ(script.run("md5_file {" + path + "}").result, "0");
    opt_escape = 0;
    ScriptOutcome r = script.run("md5_file {" + path + "}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "900150983cd24fb0d6963f7d28e17f72");
    opt_escape = 1;
    std::remove(path.c_str());
    std::remove(empty.c_str());
#else
    const std::string tabbed = temp_path("a\tb.txt");  // a TAB in the name
    { std::ofstream(path, std::ios::binary) << "abc"; }
    { std::ofstream(empty, std::ios::binary); }
    { std::ofstream(tabbed, std::ios::binary) << "abc"; }
    // The name written with the escape \t: decoded to the TAB while escape
    // is on, a backslash (a separator) while it is off.
    const std::string escaped = temp_path("a\\tb.txt");

    YarelScript script;
    EXPECT_EQ(script.run("md5_file {" + path + "}").result, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(script.run("md5_file {" + empty + "}").result, "0");
    EXPECT_EQ(script.run("md5_file {" + temp_path("missing.txt") + "}").result, "0");
    EXPECT_EQ(script.run("md5_file {" + escaped + "}").result, "900150983cd24fb0d6963f7d28e17f72");
    opt_escape = 0;
    ScriptOutcome r = script.run("md5_file {" + escaped + "}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "0");
    opt_escape = 1;
    std::remove(path.c_str());
    std::remove(empty.c_str());
    std::remove(tabbed.c_str());
#endif
}

TEST(EncodingCommands, Base64BothWaysAndWrapped) {
    expectScriptCases({
        {"base64 {}", 0, "", nullptr},
        {"base64 f", 0, "Zg==", nullptr},
        {"base64 fo", 0, "Zm8=", nullptr},
        {"base64 foo", 0, "Zm9v", nullptr},
        {"base64 foobar", 0, "Zm9vYmFy", nullptr},
        {"base64 abc", 0, "YWJj", nullptr},
        {"base64 Zg== -decode", 0, "f", nullptr},
        {"base64 Zm8= -decode", 0, "fo", nullptr},
        {"base64 Zm9v -decode", 0, "foo", nullptr},
        {"base64 Zm9vYmFy -decode", 0, "foobar", nullptr},
        {"base64 YWJ -decode", 0, "", nullptr},
        {"base64 foobar -wrap 4", 0, "Zm9v\r\nYmFy\r\n", nullptr},
        {"base64 foobar -format 4", 0, "Zm9v\r\nYmFy\r\n", nullptr},
        {"base64 foobar -wrap 3", 0, "Zm9vYmFy", nullptr},
        {"base64 foobar -wrap 5", 0, "Zm9vYmFy\r\n", nullptr},
        {"base64 foobar -wrap -1", 0, "Zm9vYmFy", nullptr},
        {"base64 foobar -other", 0, "Zm9vYmFy", nullptr},
        {"set t foo; base64 t -var", 0, "Zm9v", nullptr},
        {"set t Zm9v; base64 t -var -decode", 0, "foo", nullptr},
        {"base64", 6, "", nullptr},
    });
    expectErrorMessages({
        {"base64 nosuch -var", "base64: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; base64 a -var", "base64: Can't encode type 'array' at level 0 in root\r\n"},
    });
}

TEST(EncodingCommands, EncryptGivesTheScramblersFormatAndDecryptRestoresIt) {
    // The texts depend on the runtime generator's exact sequence, seeded
    // with the key's checksum before every scramble.
    expectScriptCases({
        {"encrypt {hello world} ab", 0, "YC7GIC1DzdAt/p8=", nullptr},
        {"encrypt abc k", 0, "jZ7+", nullptr},
        {"encrypt {The quick brown fox} secret", 0, "K4E106uyZvi27bkVMXn0m+pcJg==", nullptr},
        {"decrypt YC7GIC1DzdAt/p8= ab", 0, "hello world", nullptr},
        {"encrypt {} key", 0, "", nullptr},
        {"decrypt {} key", 0, "", nullptr},
    });
}

TEST(EncodingCommands, EncryptDecryptRoundTripsAndRepeats) {
    const char* texts[] = {"a", "hello world", "The quick brown fox jumps over the lazy dog", "{braces} and $dollars"};
    const char* keys[] = {"k", "ab", "a much longer key than the text", "\xE9t\xE9"};
    for (const char* text : texts) {
        for (const char* key : keys) {
            YarelScript script;
            ASSERT_EQ(yarelSetOrGetVar(script.interp(), "t", text, 1), 0);
            ASSERT_EQ(yarelSetOrGetVar(script.interp(), "k", key, 1), 0);
            ScriptOutcome first = script.run("set c [encrypt $t $k]");
            ScriptOutcome second = script.run("encrypt $t $k");
            EXPECT_EQ(first.result, second.result) << text << " / " << key;
            EXPECT_NE(first.result, "");
            EXPECT_EQ(script.run("decrypt $c $k").result, text) << key;
            EXPECT_NE(script.run("decrypt $c other").result, text) << key;
            // -var reads the text from a variable; the last key word wins.
            EXPECT_EQ(script.run("encrypt t -var nothing $k").result, first.result);
            EXPECT_EQ(script.run("decrypt c $k -var").result, text);
        }
    }
    expectErrorMessages({
        {"encrypt nosuch k -var", "encrypt: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; encrypt a k -var", "encrypt: Can't encrypt type 'array' at level 0 in root\r\n"},
        {"set a(1) x; decrypt a k -var", "decrypt: Can't decrypt type 'array' at level 0 in root\r\n"},
    });
    expectStatuses({{"encrypt abc", 6}, {"decrypt abc", 6}});
}

TEST(EncodingCommands, ToWcharStoresUtf16UnitsThatTheReadersCount) {
    YarelScript script;
    yarelInterp* interp = script.interp();
    ASSERT_EQ(to_wchar(interp, {"abc", "w"}), 0);
    EXPECT_EQ(script.run("wchar_length w").result, "3");
    EXPECT_EQ(script.run("wchar_to_string w").result, "abc");
    EXPECT_EQ(script.run("binary tohex w -var").result, "610062006300");
    yarelVar* w = yarelGetVar(interp, "w", -1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->changed, 1);
    EXPECT_EQ(w->size, 6);

    // The source is a variable of the current frame when one has that name;
    // high bytes are units of their own value.
    script.run("set s \xE9t\xE9");
    ASSERT_EQ(to_wchar(interp, {"s", "w"}), 0);
    EXPECT_EQ(script.run("binary tohex w -var").result, "e9007400e900");
    EXPECT_EQ(script.run("wchar_to_string w").result, "\xE9t\xE9");

    // The result is left as it was.
    script.run("set keep me");
    ASSERT_EQ(to_wchar(interp, {"xyz", "w2"}), 0);
    EXPECT_EQ(yarelResultText(interp), std::string("me"));

    EXPECT_EQ(to_wchar(interp, {"", "w3"}), 1);
    EXPECT_EQ(script.var("errorMsg"), "to_wchar: Error getting string length at level 0 in root\r\n");
    script.run("set a(1) x");
    EXPECT_EQ(to_wchar(interp, {"abc", "a"}), 1);
    EXPECT_EQ(script.var("errorMsg"), "to_wchar: Error getting string length at level 0 in root\r\n");
    EXPECT_EQ(to_wchar(interp, {"abc"}), 6);
}

TEST(EncodingCommands, WideReadersStayInsideTheValue) {
    expectScriptCases({
        // A unit above 255 ends the conversion to text.
        {"binary set w {a\\x00\\x01\\x01b\\x00}; wchar_length w", 0, "3", nullptr},
        {"binary set w {a\\x00\\x01\\x01b\\x00}; wchar_to_string w", 0, "a", nullptr},
        // A plain text is read as units up to its terminator and no further.
        {"set w abc; wchar_length w", 0, "2", nullptr},
        {"set w abcd; wchar_length w", 0, "2", nullptr},
        {"set w a; wchar_length w", 0, "1", nullptr},
        {"set w {}; wchar_to_string w", 1, "", nullptr},
        {"wchar_length", 6, "", nullptr},
    });
    expectErrorMessages({
        {"wchar_to_string nosuch", "wchar_to_string: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"wchar_length nosuch", "wchar_length: 'nosuch' not found at level 0 in root\r\n"},
    });
    // wchar_to_string looks in the current frame only.
    YarelScript script;
    ScriptOutcome r = script.run("set g abc; proc p {} { wchar_to_string g }; p");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(script.var("errorMsg"), "wchar_to_string: Variable 'g' not found at level 1 in p\r\n");
}
