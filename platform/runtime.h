// Fixed-width stand-ins for the few C runtime routines whose exact behaviour
// the program depends on: the 32-bit decimal reader, the 64-bit decimal
// reader and the runtime's own linear congruential rand()/srand() pair.
//
// The host C library's atol() reads 64 bits here and its rand() is a
// different generator, so neither is ever called; these are used instead.
#pragma once

#include <cstdint>

// Largest value yarel_rand() returns.
constexpr int YAREL_RAND_MAX = 0x7fff;

// Reads a 32-bit decimal integer the way the 32-bit runtime's atol does:
// skips leading white space (blank, tab, LF, VT, FF, CR), takes one optional
// "+" or "-", then accumulates decimal digits until the first non-digit.
// There is no overflow check: the value wraps modulo 2^32 (so "2147483648"
// reads as -2147483648 and "4294967297" as 1), as the classic runtime's
// accumulate-and-negate loop does. No digits give 0. A null text gives 0.
int32_t yarel_atol(const char* text);

// Same as yarel_atol (int and long are both 32 bits in that runtime).
int32_t yarel_atoi(const char* text);

// Reads a 64-bit decimal integer like the runtime's _atoi64: the same rules
// as yarel_atol with 64-bit wrapping arithmetic. A null text gives 0.
int64_t yarel_atoi64(const char* text);

// The runtime generator: state = state * 214013 + 2531011 (mod 2^32),
// result (state >> 16) & 0x7fff. The state starts at 1.
int yarel_rand();
void yarel_srand(uint32_t seed);
