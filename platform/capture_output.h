// Capturing what the process writes to standard output (file descriptor 1)
// into a string, for tests that run script text and check what it printed.
// Captures nest: an inner capture gets only what was written while it ran.
#pragma once
#include <string>

// Flushes standard output and starts sending fd 1 into a capture. false when
// the redirection could not be made (output then goes where it went before).
bool capture_output_start();
// Flushes standard output, restores fd 1 and returns what was captured since
// the matching capture_output_start.
std::string capture_output_stop();
