// There are no shell shortcuts here.
#include "platform/shell_links.h"

bool platform_shortcut_target(const char*, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
