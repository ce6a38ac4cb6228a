// The operating-system commands. Child processes are only ever a small
// stand-in command interpreter put into a temporary folder: COMSPEC
// names it, or a test names its path; it prints each argument it receives
// as <word> on a line and acts on a few words of its own (exit=N, signal,
// quiet, late). It never reads its input. On POSIX it is a shell script
// written by the test; on Windows a small program of the test build
// (tests/commands/fixtures/fake_interpreter.cpp), copied in, which knows
// every word but signal (Windows has no signals).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "interp/options.h"
#include "platform/filesystem.h"
#include "platform/last_error.h"
#include "platform/os_version.h"
#include "platform/pseudo_terminal.h"
#include "platform/sound.h"
#include "platform/system_info.h"
#include "interp/variables.h"
#include "support/console.h"
#include "support/digests.h"
#include "support/windows_services.h"
#include "tests/kit/path_forms.h"
#include "tests/kit/script_fixture.h"
#include "tests/platform/saved_variable.h"

namespace {

const char FAKE_INTERPRETER[] =
    "#!/bin/sh\n"
    "quiet=0\n"
    "for a in \"$@\"; do case \"$a\" in quiet) quiet=1;; esac; done\n"
    "if [ $quiet = 0 ]; then for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done; fi\n"
    "for a in \"$@\"; do\n"
    "  case \"$a\" in\n"
    "    exit=*) exit \"${a#exit=}\";;\n"
    "    signal) kill -TERM $$;;\n"
    "    late) ( sleep 0.3; printf 'late\\n' ) & ;;\n"
    "  esac\n"
    "done\n"
    "exit 0\n";

// comspec_ is constructed before SetUp runs and so meets COMSPEC as it was before the test.
// folder_ stays empty until the folder exists, which is how TearDown tells whether there is
// something to remove.
class OsCommands : public ScriptTest {
protected:
    SavedVariable comspec_{"COMSPEC"};
    std::string folder_;
    std::string fake_;

    void SetUp() override {
        char dir[512];
        ASSERT_TRUE(platform_make_unique_directory("os_commands_test_", dir, sizeof dir));
        folder_ = dir;
#ifdef _WIN32
        fake_ = folder_ + "\\fakecmd.exe";
        ASSERT_TRUE(std::filesystem::copy_file(YAREL_FAKE_INTERPRETER, fake_)) << YAREL_FAKE_INTERPRETER;
#else
        fake_ = folder_ + "/fakecmd";
        FILE* f = std::fopen(fake_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(FAKE_INTERPRETER, f);
        // Closing flushes the script and releases the file; a POSIX system may refuse to run a
        // program that is still open for writing.
        std::fclose(f);
        // A file made by fopen is not executable, so the owner needs this right before a command
        // can start it.
        std::filesystem::permissions(fake_, std::filesystem::perms::owner_all);
#endif
        setenv("COMSPEC", fake_.c_str(), 1);
    }
    // A path as a word of a script: the commands decode their words while
    // escape is on, so a Windows path's backslashes are doubled.
    static std::string word(const std::string& path) { return doubled(path); }
    void TearDown() override {
        if (folder_.empty()) return;
#ifdef _WIN32
        // A stand-in still running (started with -nowait, or the late copy)
        // holds its program file open until it ends, and Windows removes no
        // file in use: the folder goes once it has ended.
        for (int i = 0; i < 100 && !platform_remove_tree(folder_.c_str()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
#else
        platform_remove_tree(folder_.c_str());
#endif
    }
};

TEST_F(OsCommands, ExecRunsTheCommandInterpreterWithEachWordAsOneArgument) {
    struct Row {
        const char* script;
        const char* output;
        const char* result;
    };
    // The leading </C> is the switch put before the words. exec drops its own name while @ passes
    // it on, and {} arrives as an empty argument instead of vanishing.
    const Row rows[] = {
        {"exec dir /w", "</C>\n<dir>\n</w>\n", "0"},
        {"@ dir /w", "</C>\n<@>\n<dir>\n</w>\n", "0"},
        {"exec {a b} {\"q\"} {x;y} {}", "</C>\n<a b>\n<\"q\">\n<x;y>\n<>\n", "0"},
        {"exec {tab\\there}", "</C>\n<tab\there>\n", "0"},  // decoded while escape is on
        {"exec exit=3", "</C>\n<exit=3>\n", "3"},
        {"exec exit=0", "</C>\n<exit=0>\n", "0"},
#ifndef _WIN32
        {"exec signal", "</C>\n<signal>\n", "143"},  // ended by SIGTERM: 128 + 15
#endif
    };
    for (const Row& r : rows) {
        ScriptOutcome out = run(r.script);
        // The status stays 0 even for a child that ends with 3: its exit code is the command's
        // result, not a script error.
        EXPECT_EQ(out.status, 0) << r.script;
        EXPECT_EQ(out.output, r.output) << r.script;
        EXPECT_EQ(out.result, r.result) << r.script;
    }
}

TEST_F(OsCommands, ExecKeepsTheOrderOfOutputAndTheTitle) {
    ASSERT_EQ(run("console set_title Before").status, 0);
    ScriptOutcome out = run("puts -nonewline first; exec x; puts last");
    EXPECT_EQ(out.output, "first</C>\n<x>\nlast\r\n");
    char title[64] = "";
    console_get_title(title, sizeof title);
    EXPECT_STREQ(title, "Before");
}

TEST_F(OsCommands, EscapeOffPassesBackslashesUnchanged) {
    ASSERT_EQ(run("option escape off").status, 0);
    EXPECT_EQ(run("exec {a\\tb}").output, "</C>\n<a\\tb>\n");
}

TEST_F(OsCommands, WithoutComspecTheFirstWordIsTheProgram) {
    unsetenv("COMSPEC");
    // No </C> appears, and the path is not among the arguments, since the first word is now the
    // program itself and not an argument of the interpreter.
    ScriptOutcome out = run("exec " + word(fake_) + " one {two words}");
    EXPECT_EQ(out.output, "<one>\n<two words>\n");
    EXPECT_EQ(out.result, "0");
    ScriptOutcome missing = run("exec " + word(folder_ + "/no_such_program") + " x");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.result, "");
    EXPECT_EQ(run("exec").status, 1);  // nothing to run
}

TEST_F(OsCommands, UnknownWordRunsThroughExecWhileAutoexecIsOn) {
    opt_autoexec = 1;
    ScriptOutcome out = run("notepad file.txt");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.output, "</C>\n<notepad>\n<file.txt>\n");
    EXPECT_EQ(run("nosuchword exit=4").result, "4");
    opt_autoexec = 0;
    EXPECT_EQ(run("notepad").status, 1);
    EXPECT_NE(var("::errorMsg").find("(autoexec is OFF)"), std::string::npos);
}

TEST_F(OsCommands, SpawnCapturesTheOutputEscaped) {
    const std::string p = word(fake_);
    struct Row {
        std::string script;
        int status;
        std::string result;    // "#": the length of the variable's value
        std::string variable;  // value of out afterwards
    };
    // With a first word beginning with "-" the text itself is the result; with a name the text
    // goes into that variable and the result is its length. Dollar signs and brackets gain a
    // backslash, which is counted: {$x[y]} gives 11 characters, with the angle brackets and the
    // newline. An exit code of 5 leaves the status at 0.
    const Row rows[] = {
        {"spawn - " + p + " hello", 0, "<hello>\n", "<unset>"},
        {"spawn -x " + p + " a", 0, "<a>\n", "<unset>"},  // any word beginning with "-"
        {"spawn out " + p + " {a b} {\"q\"} {x;y}", 0, "#", "<a b>\n<\"q\">\n<x;y>\n"},
        {"spawn out " + p + " {$x[y]}", 0, "#", "<\\$x\\[y\\]>\n"},
        {"spawn out " + p + " late", 0, "#", "<late>\nlate\n"},  // a descendant kept the pipe
        {"spawn out " + p + " exit=5", 0, "#", "<exit=5>\n"},
    };
    for (const Row& r : rows) {
        // A fresh interpreter for each row, so that out holds only what this row put there.
        restart();
        ScriptOutcome out = run(r.script);
        EXPECT_EQ(out.status, r.status) << r.script;
        EXPECT_EQ(out.result, r.result == "#" ? std::to_string(r.variable.size()) : r.result) << r.script;
        EXPECT_EQ(var("out"), r.variable) << r.script;
        EXPECT_EQ(out.output, "") << r.script;
    }
}

TEST_F(OsCommands, SpawnOptionsEchoNowaitAndEmptyOutput) {
    ScriptOutcome echo = run("spawn v -echo " + word(fake_) + " shown");
    EXPECT_EQ(echo.output, "<shown>\n");
    EXPECT_EQ(var("v"), "<shown>\n");
    EXPECT_EQ(echo.result, "8");

    // w starts as old, so the empty value afterwards shows that spawn assigned it, without
    // collecting what the child prints.
    ScriptOutcome nowait = run("set w old; spawn w -nowait " + word(fake_) + " late");
    EXPECT_EQ(nowait.status, 0);
    EXPECT_EQ(var("w"), "");
    EXPECT_EQ(nowait.output, "");

    // Nothing printed: even a name beginning with "-" is set, as a variable.
    ScriptOutcome quiet = run("spawn - " + word(fake_) + " quiet");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(var("-"), "");
}

TEST_F(OsCommands, SpawnOfAMissingProgramFails) {
    const std::string missing = folder_ + "/no such program";
    ScriptOutcome out = run("spawn v {" + word(missing) + "} arg");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.output, "spawn: Error creating child process for:\n'" + missing + "'\r\nCommand:'\"" + missing +
                              "\" arg'\r\nspawn: Try prefixing the command with: cmd.exe /c or $::env(COMSPEC) /c\r\n");
    // With verbose off the report disappears from the output, but the failure status stays.
    opt_verbose = 0;
    out = run("spawn v {" + word(missing) + "}");
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.output, "");
    EXPECT_EQ(run("spawn v").status, YAREL_STOP);
}

TEST_F(OsCommands, ShellRunsTheInterpreterWithSlashK) {
    ScriptOutcome words = run("shell a {b c}");
    EXPECT_EQ(words.status, 0);
    EXPECT_EQ(words.result, "0");
    EXPECT_EQ(words.output, "</K>\n<a>\n<b c>\n");
    ScriptOutcome bare = run("shell");
    EXPECT_EQ(bare.result, "0");
    EXPECT_EQ(bare.output, "Type EXIT to exit the shell and return to Yarel\r\n\r\n</K>\n");
    // A long command text is cut at 260 characters.
    std::string long_word(300, 'x');
    ScriptOutcome cut = run("shell " + long_word);
    // The cut applies to the whole command text: the interpreter's path, the 4 characters of " /K
    // ", then the word. With a path of 30 characters, 226 of the 300 x remain.
    EXPECT_EQ(cut.output, "</K>\n<" + std::string(260 - fake_.size() - 4, 'x') + ">\n");
    setenv("COMSPEC", (folder_ + "/missing").c_str(), 1);
    ScriptOutcome failed = run("shell x");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.result, "");
}

TEST_F(OsCommands, EnvironmentVariables) {
    SavedVariable saved("YAREL_OS_TEST_VAR");
    std::string long_value(400, 'v');
    struct Row {
        std::string script;
        std::string result;
    };
    // The rows form one sequence on one interpreter, so their order matters. setenv answers 1 or 0
    // as its result and keeps status 0 even when it refuses an empty name or one with an equals
    // sign. getenv returns $, [ and ] with a backslash before them, although the value was set
    // without.
    const Row rows[] = {
        {"setenv YAREL_OS_TEST_VAR abc", "1"},
        {"getenv YAREL_OS_TEST_VAR", "abc"},
        {"getenv yarel_os_test_var", "abc"},  // no exact match: without regard to case
        {"setenv YAREL_OS_TEST_VAR {a$b[c]}", "1"},
        {"getenv YAREL_OS_TEST_VAR", "a\\$b\\[c\\]"},
        {"setenv YAREL_OS_TEST_VAR " + long_value, "1"},
        {"getenv YAREL_OS_TEST_VAR", long_value},  // set whole, never cut
        {"setenv YAREL_OS_TEST_VAR {}", "1"},  // an empty value removes it
        {"getenv YAREL_OS_TEST_VAR", ""},
        {"setenv {} x", "0"},
        {"setenv a=b x", "0"},
        {"getenv YAREL_OS_NEVER_SET", ""},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = run(r.script);
        EXPECT_EQ(out.status, 0) << r.script;
        EXPECT_EQ(out.result, r.result) << r.script;
    }
    // An empty result from the script could not tell an empty variable from an absent one, so the
    // process environment is asked directly.
    EXPECT_EQ(std::getenv("YAREL_OS_TEST_VAR"), nullptr);
    EXPECT_EQ(run("setenv x").status, YAREL_STOP);
    EXPECT_EQ(run("getenv").status, YAREL_STOP);
}

TEST_F(OsCommands, ClipboardHoldsTextForTheProcess) {
    struct Row {
        const char* script;
        int status;
        const char* result;
    };
    // Each row builds on the ones before; the first clears what the process may already hold. A
    // first word such as anyword acts like set, and -append turns "hello" into "hello, world". The
    // refused empty text leaves "new" in place.
    const Row rows[] = {
        {"clipboard clear", 0, ""},
        {"clipboard isempty", 0, "1"},
        {"clipboard get", 0, ""},
        {"clipboard set hello", 0, "1"},
        {"clipboard isempty", 0, "0"},
        {"clipboard GET", 0, "hello"},
        {"clipboard anyword {, world} -append", 0, "1"},
        {"clipboard get", 0, "hello, world"},
        {"clipboard put new", 0, "1"},
        {"clipboard get", 0, "new"},
        {"clipboard set {}", 0, "0"},  // an empty text is refused
        {"clipboard gettext", 0, ""},  // no screen text to read back
        {"clipboard printscreen", 0, ""},
        {"clipboard get", 0, "new"},
        {"clipboard clear", 0, ""},
        {"clipboard isempty", 0, "1"},
        {"clipboard set", YAREL_STOP, ""},
        {"clipboard", YAREL_STOP, ""},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = run(r.script);
        EXPECT_EQ(out.status, r.status) << r.script;
        if (r.status == 0) {EXPECT_EQ(out.result, r.result) << r.script;}
    }
}

TEST_F(OsCommands, IdentifiersMemorySleepAndErrors) {
    EXPECT_EQ(run("pid").result, std::to_string(platform_process_id()));
    ScriptOutcome tid = run("tid");
    EXPECT_FALSE(tid.result.empty());
    EXPECT_EQ(tid.result.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_GT(std::stoll(run("mem_used").result), 0);
    EXPECT_GT(std::stoll(run("mem_used -ws").result), 0);  // word 2 reads 0: this process
    EXPECT_EQ(run("mem_used 0").result, "-3");              // 0 names no process
    EXPECT_EQ(run("mem_used -7").result, "-3");             // negative counts as 0
    EXPECT_EQ(run("sleep 0").result, "1");
    EXPECT_EQ(run("sleep 5").result, "1");
    EXPECT_EQ(run("sleep abc").result, "1");
    EXPECT_EQ(run("sleep").status, YAREL_STOP);
    EXPECT_EQ(run("sleep 1 2").status, YAREL_STOP);
    EXPECT_EQ(run("doevents").status, 0);
    EXPECT_EQ(run("doevents 3 -sleep").result, "");
    EXPECT_EQ(run("doevents -2").status, 0);

    EXPECT_EQ(run("win_error 2").result, "The system cannot find the file specified");
    EXPECT_EQ(run("win_error 999999").result, "");
    // Nothing should come between this and the read below: the last error is a single slot that
    // another platform call could overwrite.
    set_last_error(5);
    EXPECT_EQ(run("get_win_error").result, "5");
    EXPECT_EQ(run("win_error clear").result, "");
    EXPECT_EQ(run("get_win_error").result, "0");
    EXPECT_EQ(run("win_error").status, YAREL_STOP);

    EXPECT_EQ(run("set v 1; sysfree v").result, "1");
    ScriptOutcome bad = run("sysfree nosuch");
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.result, "0");
    EXPECT_EQ(var("::errorMsg"), "sysfree: Invalid variable name 'nosuch' at level 0 in root\r\n");
}

TEST_F(OsCommands, RightsAndAccounts) {
    // The rights of the account running the tests are not known beforehand, so the platform's own
    // answer serves as the expected value.
    const std::string elevated = token_is_elevated() ? "1" : "0";
    EXPECT_EQ(run("is_elevated").result, elevated);
    EXPECT_EQ(run("is_admin").result, token_is_admin() ? "1" : "0");
    EXPECT_EQ(run("is_admin x").status, YAREL_STOP);
#ifdef _WIN32
    // Unelevated, the restart with raised rights would start this test
    // program again: asked only when it answers at once.
    if (elevated == "1")
#endif
    {
        EXPECT_EQ(run("elevate").result, elevated);
        EXPECT_EQ(run("elevate a {b c}").result, elevated);
    }
    char name[25];
    if (platform_user_name(name, sizeof name)) { EXPECT_EQ(run("username").result, name); }
#ifdef _WIN32
    // The user's own account has a security identifier; a made-up one has none.
    if (platform_user_name(name, sizeof name)) {
        EXPECT_EQ(run(std::string("getsid {") + name + "}").result.rfind("S-1-5-", 0), 0u);
    }
    ScriptOutcome sid = run("getsid no-such-account-of-yarel");
#else
    // root is the usual superuser account on POSIX, so the failure comes from the lack of a
    // security identifier there, not from an unknown name.
    ScriptOutcome sid = run("getsid root");
#endif
    EXPECT_EQ(sid.status, 1);
    EXPECT_EQ(var("::errorMsg"), "getsid: Failed at level 0 in root\r\n");
    EXPECT_EQ(run("getsid").status, YAREL_STOP);
}

TEST_F(OsCommands, SoundWithoutAFileOrImage) {
    struct Row {
        const char* script;
        int status;
        const char* result;
        const char* message;
    };
    // A sound file that does not exist only gives the result 0, while a bad -var argument is an
    // error: a name that is not set, an array, or text that is not base64, since "!" is outside
    // that alphabet.
    const Row rows[] = {
        {"play_wav /no/such/sound.wav", 0, "0", nullptr},
        {"play_wav /no/such/sound.wav -loop", 0, "0", nullptr},
        {"stop_wav", 0, "1", nullptr},
        {"play_wav x -var nosuch", 1, "", "play_wav: Invalid variable 'nosuch' at level 0 in root\r\n"},
        {"array set arr {a 1}; play_wav x -var arr", 1, "", "play_wav: Invalid variable 'arr' at level 0 in root\r\n"},
        {"set img {!!}; play_wav x -var img", 1, "", "play_wav: Invalid variable contents 'img' at level 0 in root\r\n"},
        {"beep - 5", 0, "", nullptr},
        {"beep 100 1", 0, "", nullptr},
        {"play_wav", YAREL_STOP, "", nullptr},
    };
    for (const Row& r : rows) {
        restart();
        ScriptOutcome out = run(r.script);
        EXPECT_EQ(out.status, r.status) << r.script;
        if (r.status == 0) {EXPECT_EQ(out.result, r.result) << r.script;}
        if (r.message) { EXPECT_EQ(var("::errorMsg"), r.message) << r.script; }
    }
}

// A mono 16-bit WAV image of a short rising ramp, and its base64 text.
std::string wav_base64(std::string* samples_out) {
    // Appends v with its lowest byte first, as RIFF files store numbers: 22050 is hex 5622 and
    // goes out in four bytes as 22 56 00 00.
    auto put = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    std::string data;
    // The ramp runs from 300 to 300 + 1999 * 9 = 18291, inside the 16-bit range, and never touches
    // 0, so silence cannot be mistaken for it. The 2000 samples make 4000 bytes.
    for (int i = 0; i < 2000; ++i) put(data, uint32_t(int16_t(300 + i * 9)), 2);
    std::string w = "RIFF";
    // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36, so with the samples the field holds 4036.
    put(w, uint32_t(36 + data.size()), 4);
    w += "WAVEfmt ";
    put(w, 16, 4);
    put(w, 1, 2);
    put(w, 1, 2);
    put(w, 22050, 4);
    // Bytes per second: 22050 samples of 2 bytes in one channel. The next two fields, 2 bytes per
    // frame and 16 bits per sample, have to agree with it.
    put(w, 44100, 4);
    put(w, 2, 2);
    put(w, 16, 2);
    w += "data";
    put(w, uint32_t(data.size()), 4);
    w += data;
    *samples_out = data;
    char* text = nullptr;
    EncodeString64(reinterpret_cast<const unsigned char*>(w.data()), &text, int(w.size()), 76, 1);
    // The buffer belongs to this function once the encoder has filled it in, so it is copied and
    // then freed; a null buffer gives an empty string.
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

TEST_F(OsCommands, PlayWavFromAVariablePlaysTheDecodedImage) {
#ifndef YAREL_HAVE_SDL2
    GTEST_SKIP() << "built without the audio service";
#endif
    // The disk audio driver writes what plays into a file.
    const std::string sink = folder_ + "/sound.raw";
    SavedVariable driver("SDL_AUDIODRIVER"), file("SDL_DISKAUDIOFILE");
    // SDL looks at these variables when it opens its audio, so they must be in place before
    // play_wav runs.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", sink.c_str(), 1);
    std::string samples;
    const std::string image = wav_base64(&samples);
    ASSERT_EQ(set_var(interp(), "img", image.c_str(), -1), 0);
    ScriptOutcome played = run("play_wav ignored.wav -var img");
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(played.result, "1");
    ASSERT_EQ(run("set img changed").status, 0);  // the command keeps its own image
    // The samples last about a tenth of a second and play in the background. The loop gives up
    // after 250 rounds, so a sound that never ends cannot hang the test.
    for (int i = 0; i < 250 && platform_sound_playing(); ++i) run("sleep 20");
    EXPECT_EQ(run("stop_wav").result, "1");
    // The samples are searched for instead of being compared with the whole file, because silence
    // may be written around them.
    EXPECT_NE(read_whole_file(sink.c_str()).find(samples), std::string::npos);
}

// The host name below major version 5, and the network items from version
// 5 on (stand-in version services; Windows itself answers 6 or more).
bool version_four(platform_os_version* out, bool) {
    *out = platform_os_version{};
    out->major = 4;
    return true;
}
bool version_six(platform_os_version* out, bool) {
    *out = platform_os_version{};
    out->major = 6;
    out->minor = 1;
    return true;
}

TEST_F(OsCommands, HostnameAndTheNetworkWordsOfInfo) {
    char host[256] = "";
    ASSERT_TRUE(platform_host_name(host, sizeof host));
    platform_version_services services{};
    services.get_version = version_four;
    platform_set_version_services(&services);
    EXPECT_EQ(run("hostname").result, host);
    EXPECT_EQ(run("info hostname").result, host);
    // Adapters are numbered from 0 in the command but from 1 in the message, so 0 is reported as
    // #1. Under version 4 the request is an error with status 1.
    ScriptOutcome domain = run("info domain 0");
    EXPECT_EQ(domain.status, 1);
    EXPECT_EQ(var("::errorMsg"), "info domain: Failed for adapter #1 at level 0 in root\r\n");

    services.get_version = version_six;
    // Installed again after the change, so the test does not depend on whether the first call kept
    // the pointer or the contents.
    platform_set_version_services(&services);
    const int count = network_adapter_count();
    EXPECT_EQ(run("hostname").result, host);
    EXPECT_EQ(run("info adapter_count").result, std::to_string(count));
    NetworkParams params;
    ASSERT_EQ(get_network_params(&params, 0), NETWORK_DONE);
    // A null field is expected as an empty result. The comparison has to come before
    // free_network_params releases the text.
    EXPECT_EQ(run("info domain 0").result, params.domain_name ? params.domain_name : "");
    EXPECT_EQ(run("info primary_dns 0").result, params.dns1 ? params.dns1 : "");
    free_network_params(&params);
    // A number at or above the count selects no adapter: nothing is set.
    ScriptOutcome none = run("info ip_address " + std::to_string(count));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.result, "");
    if (count > 0) {
        AdapterInfo info;
        // The expected values come from the same adapter the commands are asked about, number 0,
        // and info is freed only after the last comparison that uses it.
        ASSERT_EQ(get_adapter_info(&info, 0, 1), NETWORK_DONE);
        EXPECT_EQ(run("info ip_address 0").result, info.ip_address);
        EXPECT_EQ(run("info fmac_address 0").result, info.mac_dashed);
        EXPECT_EQ(run("info adapter_index 0").result, std::to_string(info.adapter_index));
        EXPECT_EQ(run("info dhcp_enabled 0").result, "0");
        EXPECT_EQ(run("info dhcp_start 0").result, "");  // no lease times here
        free_adapter_info(&info);
    }
    // Ends the substitution; otherwise later tests in this program would go on seeing version 6.1.
    platform_set_version_services(nullptr);
}

}  // namespace
