// Random numbers: a process-wide Mersenne Twister (MT19937) for most draws,
// helpers over the runtime generator (yarel_rand), and random_string.
#pragma once

#include <cstdint>

// Initialises the Twister's 624 words from seed and marks it seeded.
void mt_seed(uint32_t seed);

// mt_seed(seed), or with seed 0 a seed made from the current UTC time:
// (minute + 1) * (milliseconds + 1) * (second + 1) * 60.
void mt_seed_from_time(int32_t seed);

// Next tempered 32-bit output of the Twister (seeding it from the time on
// first use, like mt_random_range).
uint32_t mt_next_word();

// A draw in [lo, hi] inclusive (bounds swapped when reversed); lo == hi
// returns lo without drawing; the full 32-bit range returns 0.
int32_t mt_random_range(int32_t lo, int32_t hi);

// Seeds the runtime generator with seed, or with seed 0 from the tick
// count times the current milliseconds.
void crt_seed(uint32_t seed);

// lo when equal; bounds swapped when reversed; lo + rand() mod (hi - lo + 1).
int32_t crt_random_range(int32_t lo, int32_t hi);

// rand() mod n, or plain rand() when n is 0.
uint32_t crt_random_below(uint32_t n);

// Fills dst with len random characters of class cls (0..16, others as 4)
// and a terminator; dst needs len + 1 bytes. Draws with the Twister when
// use_mt is set, else with the runtime generator. Returns dst (null for a
// null dst). Class 5 may put NUL bytes inside the text.
char* random_string(char* dst, int len, int cls, int16_t use_mt);
