// One text line from a stream into a fixed buffer.
#include "support/fgetstrw.h"

namespace {
// Longest run of a line's rest that is skipped before giving up.
constexpr long LOOP_GUARD = 200000;
}

int fgetstr(FILE* file, char* buffer, int len, int tab_width, short discard_rest) {
    if (!file || !buffer) return -1;
    // No room at all: the line is skipped, so that reading still moves on.
    if (len <= 0) {
        len = 0;
        discard_rest = 1;
    }
    int i = 0;
    buffer[0] = 0;
    for (;;) {
        if (i >= len) {
            buffer[i] = 0;
            if (discard_rest) {
                int c;
                long skipped = 0;
                while ((c = std::fgetc(file)) != EOF && c != '\n') {
                    if (++skipped > LOOP_GUARD) {
                        std::printf("FATAL: Loop guard in %s:fgetstr, line: %d\n", "fgetstrw.cpp", __LINE__);
                        return -1;
                    }
                }
                if (i == 0 && c == EOF && skipped == 0) return -1;
            }
            return 10;
        }
        int c = std::fgetc(file);
        if (c == EOF) {
            buffer[i] = 0;
            return i > 0 ? 10 : -1;
        }
        if (c == '\r') continue;
        if (c == '\n') {
            buffer[i] = 0;
            return 10;
        }
        if (c == '\t' && tab_width > 0) {
            for (int t = 0; t < tab_width && i < len; ++t) buffer[i++] = ' ';
            continue;
        }
        buffer[i++] = char(c);
    }
}
