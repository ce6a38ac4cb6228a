// System strings: a 32-bit byte length in front of the bytes and a
// terminator behind them.
#include "support/system_strings.h"

#include <cstdlib>
#include <cstring>

char* SysAllocStringByteLen(const char* text, uint32_t len) {
    char* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + size_t(len) + 1));
    if (!block) return nullptr;
    std::memcpy(block, &len, sizeof len);
    char* s = block + sizeof(uint32_t);
    if (text) {
        std::memcpy(s, text, len);
    } else {
        std::memset(s, 0, len);
    }
    s[len] = 0;
    return s;
}

void SysFreeString(char* s) {
    if (s) std::free(s - sizeof(uint32_t));
}

uint32_t SysStringByteLen(const char* s) {
    if (!s) return 0;
    uint32_t len;
    std::memcpy(&len, s - sizeof(uint32_t), sizeof len);
    return len;
}
