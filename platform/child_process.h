// Running another program to its end with its output captured: the test
// suites start the real wystane binary through this.
#pragma once

#include <string>
#include <vector>

struct platform_child_outcome {
    int exit_code = -1;      // the program's exit code; -1 when it did not exit normally
    bool timed_out = false;  // killed after the time limit
    std::string output;      // standard output and standard error, interleaved
    double cpu_seconds = 0;  // processor time the program used (user and system)
};

// Runs program (a path) with the words args (args[0] becomes its argv[0]).
// Its environment is this process's, changed by env_changes: "NAME=VALUE"
// sets NAME, a bare "NAME" removes it. Its standard input is a pipe that
// delivers input and then its end. After timeout_ms the program is killed.
// False when the program could not be started.
bool platform_run_program(const char* program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env_changes, const std::string& input, int timeout_ms,
                          platform_child_outcome* outcome);
