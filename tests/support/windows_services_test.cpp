// System-service wrappers: error numbers and texts, the error report, the
// clipboard, elevation parameters, network records, process memory, GUID
// texts and system strings.
#include <gtest/gtest.h>

#include <cerrno>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/last_error.h"
#include "platform/pseudo_terminal.h"
#include "platform/system_errors.h"
#include "platform/system_info.h"
#include "support/system_strings.h"
#include "support/windows_services.h"

namespace {

// Copies a malloc'd text and frees it, so an expectation can hold the call that made it without
// leaking. A null becomes "(null)", which lets a missing text be compared like any other.
std::string take(char* s) {
    std::string out = s ? s : "(null)";
    std::free(s);
    return out;
}

// As take, but for system strings: the stored byte length is used, so a zero byte inside the text
// doesn't cut the copy short, and the release goes through SysFreeString because free doesn't own
// such a block.
std::string take_system(char* s) {
    std::string out = s ? std::string(s, SysStringByteLen(s)) : "(null)";
    SysFreeString(s);
    return out;
}

TEST(SystemErrors, ErrnoValuesBecomeTheProgramsCodes) {
    struct Case {
        int err;
        uint32_t code;
    } cases[] = {{0, 0},         {ENOENT, 2},   {ENOTDIR, 3},    {EACCES, 5},   {EPERM, 5},
                 {EBADF, 6},     {ENOMEM, 8},   {EEXIST, 183},   {ENOSPC, 112}, {ENOTEMPTY, 145},
                 {ENAMETOOLONG, 206}, {EINVAL, 87}, {EXDEV, 17}, {ECONNREFUSED, 10061}, {EDOM, 31}};
    // The mapping can't be turned back: EACCES and EPERM both give 5.
    for (const Case& c : cases) EXPECT_EQ(platform_error_from_errno(c.err), c.code) << c.err;
    // The function takes no argument, so errno must be set directly before the call.
    errno = ENOENT;
    platform_set_last_error_from_errno();
    EXPECT_EQ(get_last_error(), 2u);
    set_last_error(0);
}

TEST(SystemErrors, MessageTextsAndTheInternetFallback) {
    EXPECT_EQ(take(error_message_text(2)), "The system cannot find the file specified");
    EXPECT_EQ(take(error_message_text(5)), "Access is denied");
    EXPECT_EQ(take(error_message_text(12003)), "Internet extended error");
    EXPECT_EQ(take(error_message_text(99999)), "(null)");
    EXPECT_EQ(take(error_message_text(12002)), "(null)");
    // Code 0 asks for the last error's text: with 3 set here, the next line gets the text of 3.
    set_last_error(3);
    EXPECT_EQ(take(error_message_text(0)), "The system cannot find the path specified");
    set_last_error(0);
    // Every text is kept without a final full stop.
    for (uint32_t code = 0; code < 12100; ++code) {
        // Codes without a text give null and are skipped. The range ends at 12099, so the text of
        // 12003 is checked too.
        const char* t = platform_error_text(code);
        if (t) {
            EXPECT_NE(t[std::strlen(t) - 1], '.') << code;
        }
    }
}

TEST(SystemErrors, ReportLastErrorPrintsTheCodeAndText) {
    // The process id in the name keeps test runs going on at the same time from sharing one file.
    std::string path = (std::filesystem::temp_directory_path() / ("windows_services_test_report_" + std::to_string(platform_process_id()))).string();
    // Descriptor 1 is standard output. The saved value is needed to put it back afterwards.
    int saved = fd_redirect_start(1, path.c_str());
    ASSERT_GE(saved, 0);
    set_last_error(5);
    report_last_error("Failed to open the console", 0);
    // 77777 has no text, so the brackets are printed empty. In this printed form the caller's
    // label is left out, as the expected output shows for both calls.
    set_last_error(77777);
    report_last_error("x", 0);
#ifdef _WIN32
    // The shown form is a message box window on Windows, which waits for a
    // user: only the printed form is checked here.
    fd_redirect_stop(1, saved);
    set_last_error(0);
    EXPECT_EQ(read_whole_file(path.c_str()),
              "GetLastError(5) [Access is denied]\n"
              "GetLastError(77777) []\n");
#else
    set_last_error(2);
    // A second argument of 1 picks the shown form, which does carry the label: text, label, then
    // code, ended by \r\n.
    report_last_error("Opening", 1);
    // Standard output has to be restored before the file is read, and before the test framework
    // prints again.
    fd_redirect_stop(1, saved);
    set_last_error(0);
    EXPECT_EQ(read_whole_file(path.c_str()),
              "GetLastError(5) [Access is denied]\n"
              "GetLastError(77777) []\n"
              "The system cannot find the file specified: Opening: (GetLastError: 2)\r\n");
#endif
    std::remove(path.c_str());
}

TEST(Clipboard, SetsAppendsClearsAndReports) {
    // Drops whatever was on the clipboard before, so the checks below start from a known empty
    // state.
    clipboard_clear();
    EXPECT_EQ(clipboard_is_empty(), 1);
    EXPECT_EQ(take_system(clipboard_get_text()), "(null)");
    EXPECT_EQ(clipboard_set_text("def", 1), 1) << "append on an empty clipboard sets the text";
    EXPECT_EQ(take_system(clipboard_get_text()), "def");
    // With 0 the text replaces "def"; the 1 in the next call appends, giving "abcdef".
    EXPECT_EQ(clipboard_set_text("abc", 0), 1);
    EXPECT_EQ(clipboard_set_text("def", 1), 1);
    EXPECT_EQ(take_system(clipboard_get_text()), "abcdef");
    EXPECT_EQ(clipboard_is_empty(), 0);
    // Empty and null texts are refused with 0, and the old contents stay, as the next read of
    // "abcdef" proves.
    EXPECT_EQ(clipboard_set_text("", 0), 0);
    EXPECT_EQ(clipboard_set_text(nullptr, 1), 0);
    EXPECT_EQ(take_system(clipboard_get_text()), "abcdef");
    EXPECT_EQ(clipboard_set_text("new", 0), 1);
    EXPECT_EQ(take_system(clipboard_get_text()), "new");
    EXPECT_EQ(clipboard_clear(), 1);
    EXPECT_EQ(clipboard_is_empty(), 1);
}

TEST(Elevation, ParametersQuoteEachNonEmptyWord) {
    // Room for the limit of 2048 characters and the closing zero.
    char out[2049];
    char* words[] = {(char*)"elevate", (char*)"a", (char*)"", (char*)"b c"};
    // Word 0, the program name, is skipped and the empty word adds nothing. "a" takes 4 characters
    // with its quotes and trailing space, "b c" takes 6, which makes 10.
    EXPECT_EQ(elevation_parameters(4, words, out), 10);
    EXPECT_STREQ(out, "\"a\" \"b c\" ");
    // With only the program name there is nothing to pass on, and the text of the previous call
    // must be cleared.
    EXPECT_EQ(elevation_parameters(1, words, out), 0);
    EXPECT_STREQ(out, "");
    std::string big(3000, 'w');
    char* long_words[] = {(char*)"x", (char*)big.c_str(), (char*)"tail"};
    // The 3000-character word is cut at the limit, so "tail" finds no room; the result is still
    // the length written.
    EXPECT_EQ(elevation_parameters(3, long_words, out), 2048);
    EXPECT_EQ(std::strlen(out), 2048u);
    EXPECT_EQ(elevate_self(nullptr, 4, words), token_is_elevated());
    EXPECT_EQ(token_is_elevated(), platform_is_elevated() ? 1 : 0);
    // Checked in one direction only: an administrator's process can also run without elevation.
    if (token_is_elevated()) {
        EXPECT_EQ(token_is_admin(), 1);
    }
}

TEST(Network, AdapterNumberAtTheCountFillsOnlyTheCount) {
    int count = network_adapter_count();
    AdapterInfo info;
    // Filled with a nonzero pattern, so the null and zero checks below can pass only if the call
    // wrote those fields.
    std::memset(&info, 0x5A, sizeof info);
    // Adapter numbers start at 0, so the count itself is one past the last adapter; the call still
    // succeeds.
    ASSERT_EQ(get_adapter_info(&info, int16_t(count), 1), 0);
    EXPECT_EQ(info.adapter_count, count);
    EXPECT_EQ(info.adapter_name, nullptr);
    EXPECT_EQ(info.ip_address, nullptr);
    EXPECT_EQ(info.mac[0], 0);
    free_adapter_info(&info);
    EXPECT_EQ(get_adapter_info(nullptr, 0, 1), 1);
    EXPECT_EQ(get_network_params(nullptr, 0), 1);
    // A machine may have no adapter, so a real record is checked only when there is one.
    if (count > 0) {
        ASSERT_EQ(get_adapter_info(&info, 0, 1), 0);
        ASSERT_NE(info.adapter_name, nullptr);
        EXPECT_GT(std::strlen(info.adapter_name), 0u);
        ASSERT_NE(info.ip_address, nullptr);
        // The address is text made of hex digits without separators. The cast is needed because
        // isxdigit is undefined for negative char values.
        for (const char* p = info.mac; *p; ++p) EXPECT_TRUE(std::isxdigit((unsigned char)*p));
        free_adapter_info(&info);
        EXPECT_EQ(info.adapter_name, nullptr);
    }
    free_adapter_info(nullptr);
}

TEST(Network, ParametersCarryTheHostName) {
    NetworkParams params;
    ASSERT_EQ(get_network_params(&params, 0), 0);
    char host[256];
    ASSERT_TRUE(platform_host_name(host, sizeof host));
    ASSERT_NE(params.host_name, nullptr);
    EXPECT_STREQ(params.host_name, host);
    ASSERT_NE(params.domain_name, nullptr);
    free_network_params(&params);
    EXPECT_EQ(params.host_name, nullptr);
    free_network_params(nullptr);
}

TEST(ProcessMemory, FiguresForThisProcessAndMissingOnes) {
    int pid = platform_process_id();
    EXPECT_GT(process_memory_used(pid), 1024 * 1024);
    EXPECT_EQ(process_memory_used(0), -3);
    EXPECT_EQ(process_memory_used(-1), -3);
    // A number close to the largest int, which no running process is expected to have.
    EXPECT_EQ(process_memory_used(2147483000), -3);
    // Here 0 is accepted, while process_memory_used answers -3 for it; a missing process gives 0
    // instead of -3.
    EXPECT_GT(private_working_set_kb(0), 0);
    EXPECT_GT(private_working_set_kb(pid), 0);
    EXPECT_EQ(private_working_set_kb(2147483000), 0);
}

TEST(Guid, ThirtySixUpperCaseCharactersAndNewEachTime) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string g = take(new_guid_text());
        ASSERT_EQ(g.size(), 36u) << g;
        for (size_t k = 0; k < g.size(); ++k) {
            // Groups of 8, 4, 4, 4 and 12 digits put the hyphens at these four places.
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(g[k], '-') << g;
            } else {
                // isxdigit also accepts a to f, so islower is needed to insist on upper case.
                EXPECT_TRUE(std::isxdigit((unsigned char)g[k]) && !std::islower((unsigned char)g[k])) << g;
            }
        }
        seen.insert(g);
    }
    // The set drops duplicates, so a size of 50 means that no text came twice.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Services, MissingServicesAnswerTheirFailureValues) {
#ifdef _WIN32
    EXPECT_EQ(account_sid_string("no-such-account-of-yarel"), nullptr);
#else
    // root is an ordinary account name on Unix systems, so the null answer doesn't come from an
    // unknown name.
    EXPECT_EQ(account_sid_string("root"), nullptr);
#endif
    EXPECT_EQ(resolve_shortcut("/tmp/x.lnk"), nullptr);
    // Starts as "x", so the empty text below shows that a failing call clears the buffer.
    char out[16] = "x";
    EXPECT_EQ(shortcut_target("/tmp/x.lnk", out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(play_wave("", 0, 1), 0);
    EXPECT_EQ(play_wave(nullptr, 1, 0), 0);
    EXPECT_EQ(play_wave("not a RIFF image", 0, 0), 0);
    EXPECT_EQ(stop_sound(), 0);
    // These two calls give nothing to compare; the test only needs them to return.
    pump_messages();
    press_print_screen();
}

TEST(SystemStrings, KeepTheirLengthAndBytes) {
    char* s = SysAllocStringByteLen("ab\0cd", 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 5u);
    // Six bytes are compared: the five of the string and the closing zero, which the length of 5
    // doesn't count.
    EXPECT_EQ(std::memcmp(s, "ab\0cd", 6), 0);
    SysFreeString(s);
    // Without a source the block is zero-filled, here 3 bytes and the closing zero.
    s = SysAllocStringByteLen(nullptr, 3);
    EXPECT_EQ(std::memcmp(s, "\0\0\0\0", 4), 0);
    SysFreeString(s);
    SysFreeString(nullptr);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
}

}  // namespace
