// Running another program on a terminal of its own: a new pseudo-terminal
// (raw output, so bytes arrive as written) is its standard input, output
// and error and its controlling terminal, and it starts in a given folder.
// The test suites run the real wystane through it, type keys into it and
// read what it wrote, escape sequences included.
#pragma once

#include <string>
#include <vector>

struct platform_terminal_child {
    int pid = -1;
    int master = -1;
    std::string output;   // everything the program wrote so far
    int exit_code = -1;   // after finish: its exit code, -1 when it did not exit normally
    bool timed_out = false;
};

// Starts program (a path) with the words args (args[0] becomes its argv[0])
// in folder (null: this process's folder). Its environment is this
// process's, changed by env_changes: "NAME=VALUE" sets NAME, a bare "NAME"
// removes it. False when no terminal could be made or the program could not
// be started.
bool platform_terminal_child_start(platform_terminal_child* child, const char* program,
                                   const std::vector<std::string>& args, const std::vector<std::string>& env_changes,
                                   const char* folder, int columns, int rows);
// Reads what the program writes until the output holds text (or the program
// has ended, or timeout_ms has passed); true when the text was seen.
bool platform_terminal_child_wait_for(platform_terminal_child* child, const std::string& text, int timeout_ms);
// Types bytes into the terminal, as keys.
void platform_terminal_child_send(platform_terminal_child* child, const std::string& keys);
// Reads the rest of the output and waits for the program's end; after
// timeout_ms it is killed (timed_out). Closes the terminal.
void platform_terminal_child_finish(platform_terminal_child* child, int timeout_ms);
