// Reading single values from INI files: sections, keys, comments, long
// lines and the truth-value reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/system_info.h"
#include "support/ini_reader.h"

namespace {

// Gives each test a private INI file in the temporary folder. The tests write its content, read it
// back through the reader by path, and the file is removed afterwards even when an assertion has
// failed, because gtest runs TearDown in that case too.
class IniReader : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override {
        // The name joins the process id and the current test's name, as in
        // ini_reader_test_4711_ReadsTruthValues.ini. Two tests, or two runs of this program at the
        // same time, therefore never share a file. Only the path is built here; the file appears
        // with the first write().
        path = (std::filesystem::temp_directory_path() /
                ("ini_reader_test_" + std::to_string(platform_process_id()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                   .string();
    }
    // The result of remove is ignored, so a test that ended before writing anything does not fail
    // here.
    void TearDown() override { std::remove(path.c_str()); }
    // Replaces the whole file, since "wb" truncates it, so loops can call this once per case.
    // Binary mode keeps "\r\n" and "\n" exactly as the case spells them on every platform. The
    // file is closed before the reader opens it, otherwise the text could still sit in the
    // stream's buffer.
    void write(const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        // ASSERT_NE returns from write() only. The calling test goes on and would then read a
        // missing or older file.
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

// One lookup and its outcome. A null expected value and an empty one differ: "Key=;x" is found
// with the value "", while a missing key gives null.
struct ValueCase {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    const char* expected;  // null: not found
};

TEST_F(IniReader, FindsValuesAsSectionAndKeyRulesSay) {
    // The 255 characters fill one read of the long-line case, so the "Key=v" behind them starts
    // the next read and is found as a key of its own. A different length would put the split
    // elsewhere and change the result.
    const std::string long_piece(255, 'a');
    const ValueCase cases[] = {
        {"comment after value", "[Config]\r\nSilent=yes ; comment\r\n", "Config", "Silent", "yes"},
        {"blanks and tabs inside the brackets", "[ \tConfig  ]\nKey=v\n", "Config", "Key", "v"},
        {"empty brackets name no section", "[]\nKey=v\n", "", "Key", nullptr},
        {"empty brackets are not the section", "[]\nKey=v\n[Config]\n", "Config", "Key", nullptr},
        {"no closing bracket", "[Config\nKey=v\n", "Config", "Key", nullptr},
        {"key before the header", "Key=v\n[Config]\nOther=1\n", "Config", "Key", nullptr},
        {"only the first section of a name", "[Config]\nA=1\n[Other]\nB=2\n[Config]\nKey=v\n", "Config", "Key",
         nullptr},
        {"first section still read", "[Config]\nA=1\n[Other]\nB=2\n[Config]\nKey=v\n", "Config", "A", "1"},
        {"next header ends the search", "[Config]\nA=1\n[Next]\nKey=v\n", "Config", "Key", nullptr},
        {"blank before the equals sign", "[Config]\nKey = value\n", "Config", "Key", nullptr},
        {"no prefix match", "[Config]\nSilentMode=1\n", "Config", "Silent", nullptr},
        {"longer key matches whole", "[Config]\nSilentMode=1\n", "Config", "SilentMode", "1"},
        {"case of section and key ignored", "[config]\nsilent=On\n", "CONFIG", "Silent", "On"},
        {"leading blanks removed", "[Config]\n   Key=v\n", "Config", "Key", "v"},
        {"leading tab kept", "[Config]\n\tKey=v\n", "Config", "Key", nullptr},
        {"value without comment keeps leading blanks", "[Config]\nKey=  v  \n", "Config", "Key", "  v"},
        {"value with comment trimmed", "[Config]\nKey=  v\t ;c\n", "Config", "Key", "v"},
        {"value beginning with comment", "[Config]\nKey=;x\n", "Config", "Key", ""},
        {"equals sign inside the value", "[Config]\nKey=a=b\n", "Config", "Key", "a=b"},
        {"empty lines skipped", "\n\n[Config]\n\n\nKey=v", "Config", "Key", "v"},
        {"long line read as two lines", "[Config]\n" + long_piece + "Key=v\n", "Config", "Key", "v"},
        {"missing key", "[Config]\nA=1\n", "Config", "B", nullptr},
    };
    for (const ValueCase& c : cases) {
        write(c.content);
        // The returned text is not freed here and is compared before the next call is made.
        const char* got = ini_read_value(path.c_str(), c.section, c.key);
        if (c.expected) {
            // A fatal check: the first value that is wrongly missing ends the test, and the
            // message names the case.
            ASSERT_NE(got, nullptr) << c.what;
            EXPECT_STREQ(got, c.expected) << c.what;
        } else {
            EXPECT_EQ(got, nullptr) << c.what << ": got " << (got ? got : "");
        }
    }
}

TEST_F(IniReader, RefusesMissingFilesAndEmptyArguments) {
    // The file does hold the key, so each null below comes from the refused argument and not from
    // the content.
    write("[Config]\nKey=v\n");
    EXPECT_EQ(ini_read_value(nullptr, "Config", "Key"), nullptr);
    EXPECT_EQ(ini_read_value("", "Config", "Key"), nullptr);
    EXPECT_EQ(ini_read_value(path.c_str(), "", "Key"), nullptr);
    EXPECT_EQ(ini_read_value(path.c_str(), "Config", nullptr), nullptr);
    EXPECT_EQ(ini_read_value((path + ".missing").c_str(), "Config", "Key"), nullptr);
    // The counterpart to the refusals: the same file with proper arguments gives the value.
    EXPECT_STREQ(ini_read_value(path.c_str(), "Config", "Key"), "v");
}

TEST_F(IniReader, PathsTakeEitherSeparatorAndTheRootDrive) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows nothing below runs, though it is still
    // compiled.
    GTEST_SKIP() << "the drive C: stands for the root folder only on Linux; on Windows it is a real drive";
#endif
    write("[Config]\nKey=v\n");
    // On Linux a backslash is an ordinary character in a file name, so this path opens only if the
    // reader turns it back into "/".
    std::string backslashed = path;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    // Cuts the four characters of ".ini" and appends "*.ini": "x.ini" becomes "x*.ini", which
    // matches the file because "*" may stand for nothing.
    std::string wildcard = path.substr(0, path.size() - 4) + "*.ini";
    struct Case {
        std::string path;
        const char* expected;  // null: not found
    } cases[] = {
        {path, "v"},
        {backslashed, "v"},
        {"C:" + path, "v"},
        {"c:" + backslashed, "v"},
        {"q:" + path, nullptr},  // no such drive
        {wildcard, nullptr},     // a pattern finds the file but names no file to open
    };
    for (const Case& c : cases) {
        const char* got = ini_read_value(c.path.c_str(), "Config", "Key");
        if (c.expected) {
            ASSERT_NE(got, nullptr) << c.path;
            EXPECT_STREQ(got, c.expected) << c.path;
        } else {
            EXPECT_EQ(got, nullptr) << c.path;
        }
    }
}

TEST_F(IniReader, ReadsTruthValues) {
    // Found and value are separate results. "Flag=maybe" is found and reads as 0, whereas "Flag="
    // is not found at all. A pair of quotes with nothing between them still counts as a value.
    struct BoolCase {
        const char* line;
        int found;
        int value;
    } cases[] = {
        {"Flag=yes", 1, 1},         {"Flag=YES", 1, 1},       {"Flag=True", 1, 1},
        {"Flag=1", 1, 1},           {"Flag=\"yes\"", 1, 1},   {"Flag=yes ; on", 1, 1},
        {"Flag=no", 1, 0},          {"Flag=FALSE", 1, 0},     {"Flag=0", 1, 0},
        {"Flag=maybe", 1, 0},       {"Flag=2", 1, 0},         {"Flag=\"\"", 1, 0},
        {"Flag=", 0, 0},            {"Flag=;yes", 0, 0},      {"Other=yes", 0, 0},
    };
    for (const BoolCase& c : cases) {
        write(std::string("[Config]\n") + c.line + "\n");
        // 7 is neither truth value, so it shows up if the function leaves the variable alone. Even
        // a key that is not found must set it to 0.
        int value = 7;
        EXPECT_EQ(ini_read_bool(path.c_str(), "Config", "Flag", &value), c.found) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    // The same rule for a refused path: the result is 0 and the variable is cleared.
    int value = 7;
    EXPECT_EQ(ini_read_bool("", "Config", "Flag", &value), 0);
    EXPECT_EQ(value, 0);
}

TEST_F(IniReader, CopiesStringsIntoTheCallersBuffer) {
    write("[Config]\nScript=C:\\scripts\\run.ys\n");
    char buffer[INI_VALUE_BUFFER];
    // With no zero byte left in the buffer, the comparison below holds only if the function writes
    // the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ini_read_string(buffer, path.c_str(), "Config", "Script"), 1);
    EXPECT_STREQ(buffer, "C:\\scripts\\run.ys");
    // A missing key must empty the buffer; otherwise the script path from the call before would
    // still be readable in it.
    EXPECT_EQ(ini_read_string(buffer, path.c_str(), "Config", "Missing"), 0);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
