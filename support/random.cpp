/*
 * Produces random numbers and random text from two independent generators: a 624-word Mersenne
 * Twister kept in the shared support state, and the runtime's yarel_rand. The twister seeds itself
 * from the clock on its first draw if no seed was set, while the other is seeded here only through
 * crt_seed. Ranged draws from either include both ends, accept them in either order and reduce by
 * remainder. random_string builds on those ranged draws, choosing the generator by flag and the
 * characters by class number.
 */
#include "support/random.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/runtime.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

constexpr int MT_N = 624;
constexpr int MT_M = 397;
constexpr uint32_t MT_MATRIX_A = 0x9908b0dfu;
constexpr uint32_t MT_UPPER_MASK = 0x80000000u;
constexpr uint32_t MT_LOWER_MASK = 0x7fffffffu;
constexpr uint32_t MT_DEFAULT_SEED = 5489u;

static_assert(MT_N == SUPPORT_TWISTER_WORDS);
SupportTwisterRecord& twister = supportState.twister;

// Each word depends on the one before, and adding i keeps seed 0 from giving an all-zero state
// (words[1] becomes 1). Leaving index at 624 makes the next draw run mt_generate first.
void mt_init_words(uint32_t seed) {
    twister.words[0] = seed;
    for (int i = 1; i < MT_N; ++i) {
        uint32_t prev = twister.words[i - 1];
        twister.words[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    twister.index = MT_N;
}

void mt_generate() {
    if (twister.index == MT_N + 1) mt_init_words(MT_DEFAULT_SEED);
    uint32_t* w = twister.words;
    int k = 0;
    // Renewal is in place, so order matters: words 0 to 226 mix in old words 397 to 623, then
    // later words mix in ones already renewed, such as word 227 with the new word 0.
    for (; k < MT_N - MT_M; ++k) {
        uint32_t y = (w[k] & MT_UPPER_MASK) | (w[k + 1] & MT_LOWER_MASK);
        w[k] = w[k + MT_M] ^ (y >> 1) ^ twister.mag01[y & 1u];
    }
    for (; k < MT_N - 1; ++k) {
        uint32_t y = (w[k] & MT_UPPER_MASK) | (w[k + 1] & MT_LOWER_MASK);
        w[k] = w[k + (MT_M - MT_N)] ^ (y >> 1) ^ twister.mag01[y & 1u];
    }
    // The last word has no successor, so it wraps round to the already renewed word 0.
    uint32_t y = (w[MT_N - 1] & MT_UPPER_MASK) | (w[0] & MT_LOWER_MASK);
    w[MT_N - 1] = w[MT_M - 1] ^ (y >> 1) ^ twister.mag01[y & 1u];
    twister.index = 0;
}

// One draw in [lo, hi] with the chosen generator.
int32_t draw(bool use_mt, int32_t lo, int32_t hi) {
    return use_mt ? mt_random_range(lo, hi) : crt_random_range(lo, hi);
}

const char HEX_UPPER[] = "0123456789ABCDEFX";
const char HEX_LOWER[] = "0123456789abcdefx";
const char CLASS14[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:#.-:#.-:#";
const char CLASS15[] = "abcdefghijkmnopqrstuvwxyzACDEFGHIJKLMNPRSTUVWXYZ0123456789";
const char CLASS16[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// These lengths fix the upper bounds 73, 57 and 35 in random_string; changing a table means
// changing its bound too.
static_assert(sizeof(CLASS14) - 1 == 74);
static_assert(sizeof(CLASS15) - 1 == 58);
static_assert(sizeof(CLASS16) - 1 == 36);

// Bit 5 turns a capital into its small letter: 65 | 32 is 97, "a".
char letter_with_case(int case_bit, bool use_mt) {
    return static_cast<char>((case_bit << 5) | draw(use_mt, 65, 90));
}

}  // namespace

void mt_seed(uint32_t seed) {
    mt_init_words(seed);
    twister.seeded = true;
}

void mt_seed_from_time(int32_t seed) {
    if (seed != 0) {
        mt_seed(static_cast<uint32_t>(seed));
        return;
    }
    system_time t;
    get_utc_time(&t);
    // Adding 1 to each factor keeps the product above zero; minute 4, second 9 and millisecond 99
    // give 5 * 100 * 10 * 60 = 300000.
    mt_seed((t.minute + 1u) * (t.milliseconds + 1u) * (t.second + 1u) * 60u);
}

uint32_t mt_next_word() {
    if (!twister.seeded) mt_seed_from_time(0);
    if (twister.index > MT_N - 1) mt_generate();
    uint32_t y = twister.words[twister.index++];
    // Tempering works on a copy; the stored words must stay untouched because the next renewal
    // reads them.
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= (y >> 18);
    return y;
}

int32_t mt_random_range(int32_t lo, int32_t hi) {
    if (lo == hi) return lo;
    if (hi < lo) {
        int32_t t = lo;
        lo = hi;
        hi = t;
    }
    uint32_t word = mt_next_word();
    // Unsigned arithmetic avoids signed overflow: for -5 to 5 the span is 11, and a word of 25
    // gives -5 + 3 = -2.
    uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
    if (span == 0) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(lo) + word % span);
}

void crt_seed(uint32_t seed) {
    if (seed == 0) {
        system_time t;
        get_utc_time(&t);
        seed = tick_count_ms() * t.milliseconds;
    }
    yarel_srand(seed);
}

int32_t crt_random_range(int32_t lo, int32_t hi) {
    if (lo == hi) return lo;
    if (hi < lo) {
        int32_t t = lo;
        lo = hi;
        hi = t;
    }
    // 64-bit span: hi - lo + 1 overflows 32 bits for wide ranges.
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    return static_cast<int32_t>(lo + yarel_rand() % span);
}

uint32_t crt_random_below(uint32_t n) {
    uint32_t r = static_cast<uint32_t>(yarel_rand());
    // Zero means no limit and also avoids a division by zero.
    return n == 0 ? r : r % n;
}

// dst needs len + 1 bytes, or one byte when len is below 1.
char* random_string(char* dst, int len, int cls, int16_t use_mt_flag) {
    if (!dst) return nullptr;
    if (len < 1) {
        dst[0] = 0;
        return dst;
    }
    bool use_mt = use_mt_flag != 0;
    std::memset(dst, 0, static_cast<size_t>(len));
    for (int i = 0; i < len; ++i) {
        char c;
        switch (cls) {
        case 0: c = letter_with_case(draw(use_mt, 0, 1), use_mt); break;
        case 1: c = static_cast<char>(draw(use_mt, 97, 122)); break;
        case 2: c = static_cast<char>(draw(use_mt, 65, 90)); break;
        case 3: c = static_cast<char>(draw(use_mt, 48, 57)); break;
        // Zero bytes can occur here, so the result may not be usable as a text of len characters.
        case 5: c = static_cast<char>(draw(use_mt, 0, 255)); break;
        case 6: c = HEX_UPPER[draw(use_mt, 0, 15)]; break;
        case 7: c = static_cast<char>(draw(use_mt, 48, 49)); break;
        case 8: {
            int32_t d = draw(use_mt, 48, 49);
            // When d is 48 the range is a single value, so "0" comes up about three times in four;
            // class 9 leans towards "1" the same way.
            c = static_cast<char>(draw(use_mt, 48, d));
            break;
        }
        case 9: {
            int32_t d = draw(use_mt, 48, 49);
            c = static_cast<char>(draw(use_mt, 49, d));
            break;
        }
        case 10: c = HEX_LOWER[draw(use_mt, 0, 15)]; break;
        case 11:
            if (use_mt) {
                int32_t v;
                // Redrawing on 96 leaves the other characters equally likely.
                do v = draw(true, 33, 126); while (v == 96);
                c = static_cast<char>(v);
            } else {
                c = static_cast<char>(draw(false, 33, 127));
            }
            break;
        case 12: {
            char h = HEX_UPPER[draw(use_mt, 0, 15)];
            c = draw(use_mt, 0, 1) ? to_upper_ascii(h) : to_lower_ascii(h);
            break;
        }
        case 13: c = static_cast<char>(draw(use_mt, 48, 55)); break;
        // The four punctuation marks stand three times in the table, so each is three times as
        // likely as a given letter or digit.
        case 14: c = CLASS14[draw(use_mt, 0, 73)]; break;
        case 15: c = CLASS15[draw(use_mt, 0, 57)]; break;
        case 16: c = CLASS16[draw(use_mt, 0, 35)]; break;
        // Capitals, small letters and digits each get about a third of the draws, which makes a
        // given digit likelier than a given letter.
        default: {
            int32_t k = draw(use_mt, 0, 2);
            c = k == 2 ? static_cast<char>(draw(use_mt, 48, 57)) : letter_with_case(k, use_mt);
            break;
        }
        }
        dst[i] = c;
    }
    dst[len] = 0;
    return dst;
}
