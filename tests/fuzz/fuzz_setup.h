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
#include "interp/process_state.h"
#include "interp/yarel.h"

namespace fuzz {

inline const char* const left_out_commands[] = {
    // files, folders and streams
    "open", "close", "flush", "eof", "gets", "read", "rewind", "tell", "filesize", "writefile", "readfile",
    "input_csv", "file", "addslash", "cd", "chdir", "copyfile", "diskfree", "diskstat", "disktype", "getcwd", "glob",
    "is_dir", "is_file", "link_to_path", "ls", "md", "mkdir", "mkdirs", "mktemp", "movefile", "normal_path", "pwd",
    "ren", "rmdir", "unlink", "md5_file", "source", "load", "run", "binary", "setb",
    // programs, the system and the network
    "@", "exec", "shell", "spawn", "elevate", "clipboard", "play_wav", "stop_wav", "beep", "setenv", "http",
    "hostname", "lib", "interp", "cli", "help", "find", "trace", "debug", "dumpmem", "dump", "checkheap",
    // dialogs and key waits
    "msgbox", "inputbox", "get_fileopen", "get_filesave", "get_folder", "input", "pause", "waitkey", "getkey",
    "inkey", "console", "cls", "box", "logo", "screen",
    // waits and counted loops that no step limit reaches
    "sleep", "after", "vwait", "doevents", "loop", "floop", "halt",
    // raw memory at script-given addresses
    "ofaddress", "ofaddressb", "memcpy", "memset", "free", "malloc",
    nullptr,
};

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
    }
    ~Session() { yarelFreeInterp(&interp); }
};

// Once per process: installs the libraries and sends standard output away.
inline void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    yarelInstallCommandLibraries();
    if (!std::freopen("/dev/null", "w", stdout)) std::fclose(stdout);
}

}  // namespace fuzz
