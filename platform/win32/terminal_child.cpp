// Test support of terminal_child.h on Win32: there is no pseudo-terminal to
// give a child, so starting one refuses and the tests that need it are
// skipped.
#include "platform/terminal_child.h"

bool platform_terminal_child_start(platform_terminal_child*, const char*, const std::vector<std::string>&,
                                   const std::vector<std::string>&, const char*, int, int) {
    return false;
}
bool platform_terminal_child_wait_for(platform_terminal_child*, const std::string&, int) { return false; }
void platform_terminal_child_send(platform_terminal_child*, const std::string&) {}
void platform_terminal_child_finish(platform_terminal_child* child, int) {
    if (child) child->exit_code = -1;
}
