// What the fuzz targets share: a fresh interpreter made as the program makes
// one, with autoexec off, a step limit so that endless loops end, output
// thrown away, and none of the commands that reach the file system, other
// programs, the network, the clipboard, sound, plug-ins or the command line,
// or that wait.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/command_libraries.h"
#include "interp/command_kit.h"
#include "interp/process_state.h"
#include "interp/yarel.h"

namespace fuzz {

inline const char* const left_out_commands[] = {
    // files, folders and streams
    "open", "close", "flush", "eof", "gets", "read", "rewind", "tell", "filesize", "writefile", "readfile",
    "input_csv", "file", "addslash", "cd", "chdir", "copyfile", "diskfree", "diskstat", "disktype", "getcwd", "glob",
    "is_dir", "is_file", "link_to_path", "ls", "md", "mkdir", "mkdirs", "mktemp", "movefile", "normal_path", "pwd",
    "ren", "rmdir", "unlink", "md5_file", "source", "load", "run",
    // binary's readfile subcommand reads a file (the left-out list is by command)
    "binary",
    // programs, the system and the network
    "@", "exec", "shell", "spawn", "elevate", "clipboard", "play_wav", "stop_wav", "beep", "setenv", "http",
    "hostname", "lib", "interp", "cli", "help", "find", "trace", "debug", "dumpmem", "dump", "checkheap",
    // util -test runs tests.tcl; its other words wait for a key
    "util",
    // dialogs and key waits
    "msgbox", "inputbox", "get_fileopen", "get_filesave", "get_folder", "input", "pause", "waitkey", "getkey",
    "inkey", "console", "cls", "box", "logo", "screen",
    // waits and counted loops that no step limit reaches
    "sleep", "after", "vwait", "doevents", "loop", "floop", "halt",
    nullptr,
};

// Commands that are right to run for minutes or to build a text of
// gigabytes when a word asks for it: array's and newline's counted loops,
// which the step limit does not reach, and the texts of tab, makestr,
// string repeat, format, printf and scan (widths), built in a std::string whose
// failed allocation the sanitizer reports as a fault instead of throwing.
// They stay in, but a call in which any word holds a number beyond
// max_count is refused before it runs.
inline const char* const counted_commands[] = {
    "array", "newline", "tab", "makestr", "string", "format", "printf", "scan",
    nullptr,
};
constexpr long long max_count = 10000;

// True when some run of digits in the word (decimal, or hexadecimal or
// binary after a 0x, &h or 0b prefix) is worth more than max_count.
inline bool is_large_number(const char* word) {
    for (const char* p = word; *p;) {
        int base = 10;
        if ((p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) || (p[0] == '&' && (p[1] == 'h' || p[1] == 'H'))) {
            base = 16;
            p += 2;
        } else if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) {
            base = 2;
            p += 2;
        }
        long long value = 0;
        bool any = false;
        for (;; ++p) {
            int d = (*p >= '0' && *p <= '9') ? *p - '0'
                    : (base == 16 && *p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                    : (base == 16 && *p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                    : -1;
            if (d < 0 || d >= base) break;
            any = true;
            value = value * base + d;
            if (value > max_count) return true;
        }
        if (!any && *p) ++p;
    }
    return false;
}

// The built-in handler of each counted command, called through a wrapper
// of its own (a command's private data belongs to procedures).
inline yarelCmdHandler counted_handlers[sizeof counted_commands / sizeof counted_commands[0]];

template <int K>
int refuse_large_counts(yarelInterp* interp, int argc, char** argv, void* privdata) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && is_large_number(argv[i])) {
            yarelSetResult(interp, "fuzz: count too large", 0);
            return YAREL_ERROR;
        }
    }
    return counted_handlers[K](interp, argc, argv, privdata);
}

inline constexpr yarelCmdHandler counted_wrappers[] = {
    refuse_large_counts<0>, refuse_large_counts<1>, refuse_large_counts<2>, refuse_large_counts<3>,
    refuse_large_counts<4>, refuse_large_counts<5>, refuse_large_counts<6>, refuse_large_counts<7>,
};
static_assert(sizeof counted_commands / sizeof counted_commands[0] <= sizeof counted_wrappers / sizeof counted_wrappers[0] + 1,
              "one wrapper per counted command");

inline void guard_counted_commands(yarelInterp* interp) {
    for (int k = 0; counted_commands[k]; ++k) {
        for (int i = 0; i < interp->command_count; ++i) {
            yarelCmd& cmd = interp->commands[i];
            if (std::strcmp(cmd.name, counted_commands[k]) != 0) continue;
            counted_handlers[k] = cmd.handler;
            cmd.handler = counted_wrappers[k];
        }
    }
}

struct Session {
    yarelInterp interp;

    Session() {
        yarelResetProcessState();
        yarelProcess.unregistered_commands = left_out_commands;
        yarelProcess.step_limit = 20000;
        opt_autoexec = 0;
        opt_verbose = 0;
        std::memset(&interp, 0, sizeof interp);
        yarelInitInterp(&interp);
        yarelRegisterCoreCommands(&interp, 0);
        char name[] = "fuzz";
        char* argv[] = {name, nullptr};
        yarelSetStartupVars(&interp, 1, argv);
        guard_counted_commands(&interp);
    }
    ~Session() { yarelFreeInterp(&interp); }
};

// Once per process: installs the libraries, sends standard output away and
// reads standard input from an empty file, so any key wait ends at once.
inline void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    yarelInstallCommandLibraries();
    if (!std::freopen("/dev/null", "w", stdout)) std::fclose(stdout);
    if (!std::freopen("/dev/null", "r", stdin)) std::fclose(stdin);
}

}  // namespace fuzz
