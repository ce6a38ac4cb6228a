#include "platform/runtime.h"

#include "platform/platform_state.h"

namespace {

bool is_c_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Shared reader: white space, one sign, digits; the total wraps modulo 2^64
// (unsigned arithmetic, so no overflow is undefined) and the caller narrows.
uint64_t read_decimal(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (is_c_space(*p)) ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint64_t total = 0;
    while (*p >= '0' && *p <= '9') {
        total = total * 10u + static_cast<uint64_t>(*p - '0');
        ++p;
    }
    return negative ? (~total + 1u) : total;
}

uint32_t& crt_state = platform_state.crt_state;

}  // namespace

int32_t yarel_atol(const char* text) {
    // Narrowing modulo 2^32 gives the same value as 32-bit wrapping
    // accumulation, since both are arithmetic modulo a power of two.
    return static_cast<int32_t>(static_cast<uint32_t>(read_decimal(text)));
}

int32_t yarel_atoi(const char* text) { return yarel_atol(text); }

int64_t yarel_atoi64(const char* text) {
    return static_cast<int64_t>(read_decimal(text));
}

int yarel_rand() {
    crt_state = crt_state * 214013u + 2531011u;
    return static_cast<int>((crt_state >> 16) & 0x7fffu);
}

void yarel_srand(uint32_t seed) { crt_state = seed; }
