/*
 * Computes MD5 digests, converts bytes to and from base64, and scrambles text with a key and
 * random numbers. MD5 input is gathered into 64-byte blocks in a caller-owned context,
 * md5_transform mixes each block into four state words, and md5_final pads the rest and writes the
 * digest. A context must go through md5_init, then md5_update as often as needed, then md5_final,
 * which clears it. Short inputs to md5_digest skip the context and fill a single block directly.
 * The base64 functions allocate their result and pass it to the caller through out, which must
 * point to a null pointer on entry.
 */
#include "support/digests.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem.h"
#include "support/random.h"

// ---------------------------------------------------------------- MD5 ----

namespace {

// The first byte is the marker and the rest are zero. md5_final takes at most 64 bytes from here,
// when the buffered length is exactly 56.
const unsigned char MD5_PADDING[64] = {0x80};

// n must lie between 1 and 31, since a shift by 32 is undefined; the shift table holds 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t md5_f(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t md5_g(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t md5_h(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t md5_i(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Per-step shift amounts and additive constants (floor(abs(sin(i+1)) * 2^32)).
const int MD5_SHIFT[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t MD5_K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

// Writes whole words, low byte first, on a machine of either byte order. len counts bytes, and a
// remainder below 4 is not written.
void md5_encode(unsigned char* out, const uint32_t* in, size_t len) {
    for (size_t i = 0, j = 0; j + 4 <= len; ++i, j += 4) {
        out[j] = static_cast<unsigned char>(in[i] & 0xff);
        out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
        out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
        out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
    }
}

void md5_decode(uint32_t* out, const unsigned char* in, size_t len) {
    // memcpy has no alignment requirement, so md5_update can pass pointers into the middle of the
    // caller's data.
    if constexpr (std::endian::native == std::endian::little) {
        // The words are stored low byte first, as this machine keeps them.
        std::memcpy(out, in, len & ~static_cast<size_t>(3));
        return;
    }
    for (size_t i = 0, j = 0; j + 4 <= len; ++i, j += 4) {
        out[i] = static_cast<uint32_t>(in[j]) | (static_cast<uint32_t>(in[j + 1]) << 8) |
                 (static_cast<uint32_t>(in[j + 2]) << 16) | (static_cast<uint32_t>(in[j + 3]) << 24);
    }
}

void md5_transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    md5_decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // The 64 steps written out: step i works on message word g(i), with the
    // shift and constant of its table entry.
#define MD5_STEP(fn, w, xx, y, z, g, i) w = xx + rotl(w + fn(xx, y, z) + MD5_K[i] + x[g], MD5_SHIFT[i])
    // The role of the overwritten word moves through a, d, c, b from step to step, which replaces
    // shuffling four variables. The order of the calls matters, as each step reads the result of
    // the one before.
    MD5_STEP(md5_f, a, b, c, d, 0, 0);   MD5_STEP(md5_f, d, a, b, c, 1, 1);
    MD5_STEP(md5_f, c, d, a, b, 2, 2);   MD5_STEP(md5_f, b, c, d, a, 3, 3);
    MD5_STEP(md5_f, a, b, c, d, 4, 4);   MD5_STEP(md5_f, d, a, b, c, 5, 5);
    MD5_STEP(md5_f, c, d, a, b, 6, 6);   MD5_STEP(md5_f, b, c, d, a, 7, 7);
    MD5_STEP(md5_f, a, b, c, d, 8, 8);   MD5_STEP(md5_f, d, a, b, c, 9, 9);
    MD5_STEP(md5_f, c, d, a, b, 10, 10); MD5_STEP(md5_f, b, c, d, a, 11, 11);
    MD5_STEP(md5_f, a, b, c, d, 12, 12); MD5_STEP(md5_f, d, a, b, c, 13, 13);
    MD5_STEP(md5_f, c, d, a, b, 14, 14); MD5_STEP(md5_f, b, c, d, a, 15, 15);
    // From here on the message words are visited in another order per round: (5i + 1) % 16 in this
    // one, (3i + 5) % 16 from step 32 and 7i % 16 from step 48. Step 17, for example, takes word
    // 86 % 16 = 6.
    MD5_STEP(md5_g, a, b, c, d, 1, 16);  MD5_STEP(md5_g, d, a, b, c, 6, 17);
    MD5_STEP(md5_g, c, d, a, b, 11, 18); MD5_STEP(md5_g, b, c, d, a, 0, 19);
    MD5_STEP(md5_g, a, b, c, d, 5, 20);  MD5_STEP(md5_g, d, a, b, c, 10, 21);
    MD5_STEP(md5_g, c, d, a, b, 15, 22); MD5_STEP(md5_g, b, c, d, a, 4, 23);
    MD5_STEP(md5_g, a, b, c, d, 9, 24);  MD5_STEP(md5_g, d, a, b, c, 14, 25);
    MD5_STEP(md5_g, c, d, a, b, 3, 26);  MD5_STEP(md5_g, b, c, d, a, 8, 27);
    MD5_STEP(md5_g, a, b, c, d, 13, 28); MD5_STEP(md5_g, d, a, b, c, 2, 29);
    MD5_STEP(md5_g, c, d, a, b, 7, 30);  MD5_STEP(md5_g, b, c, d, a, 12, 31);
    MD5_STEP(md5_h, a, b, c, d, 5, 32);  MD5_STEP(md5_h, d, a, b, c, 8, 33);
    MD5_STEP(md5_h, c, d, a, b, 11, 34); MD5_STEP(md5_h, b, c, d, a, 14, 35);
    MD5_STEP(md5_h, a, b, c, d, 1, 36);  MD5_STEP(md5_h, d, a, b, c, 4, 37);
    MD5_STEP(md5_h, c, d, a, b, 7, 38);  MD5_STEP(md5_h, b, c, d, a, 10, 39);
    MD5_STEP(md5_h, a, b, c, d, 13, 40); MD5_STEP(md5_h, d, a, b, c, 0, 41);
    MD5_STEP(md5_h, c, d, a, b, 3, 42);  MD5_STEP(md5_h, b, c, d, a, 6, 43);
    MD5_STEP(md5_h, a, b, c, d, 9, 44);  MD5_STEP(md5_h, d, a, b, c, 12, 45);
    MD5_STEP(md5_h, c, d, a, b, 15, 46); MD5_STEP(md5_h, b, c, d, a, 2, 47);
    MD5_STEP(md5_i, a, b, c, d, 0, 48);  MD5_STEP(md5_i, d, a, b, c, 7, 49);
    MD5_STEP(md5_i, c, d, a, b, 14, 50); MD5_STEP(md5_i, b, c, d, a, 5, 51);
    MD5_STEP(md5_i, a, b, c, d, 12, 52); MD5_STEP(md5_i, d, a, b, c, 3, 53);
    MD5_STEP(md5_i, c, d, a, b, 10, 54); MD5_STEP(md5_i, b, c, d, a, 1, 55);
    MD5_STEP(md5_i, a, b, c, d, 8, 56);  MD5_STEP(md5_i, d, a, b, c, 15, 57);
    MD5_STEP(md5_i, c, d, a, b, 6, 58);  MD5_STEP(md5_i, b, c, d, a, 13, 59);
    MD5_STEP(md5_i, a, b, c, d, 4, 60);  MD5_STEP(md5_i, d, a, b, c, 11, 61);
    MD5_STEP(md5_i, c, d, a, b, 2, 62);  MD5_STEP(md5_i, b, c, d, a, 9, 63);
#undef MD5_STEP
    // The old state is added to the mixed words, so each block's result depends on the blocks
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // Clears the local copy of the message words.
    std::memset(x, 0, sizeof x);
}

void md5_digest(const void* data, size_t len, unsigned char digest[16]) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // 55 bytes is the most that fits one block with the marker byte and the 8-byte length: 55 + 1
    // + 8 = 64. A null pointer with a nonzero length also comes here, skips the update and gets
    // the digest of empty input.
    if (len > 55 || (len && !bytes)) {
        md5_context ctx;
        md5_init(&ctx);
        if (bytes) md5_update(&ctx, bytes, len);
        md5_final(digest, &ctx);
        return;
    }
    // One block: the bytes, the padding and the bit count, straight into
    // the transform.
    unsigned char block[64] = {};
    if (len) std::memcpy(block, bytes, len);
    block[len] = 0x80;
    const uint64_t bits = static_cast<uint64_t>(len) << 3;
    // The length is stored in bits, low byte first: 3 bytes give 24, so block[56] is 0x18 and the
    // other seven are 0.
    for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<unsigned char>(bits >> (8 * i));
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    md5_transform(state, block);
    md5_encode(digest, state, 16);
}

void md5_init(md5_context* ctx) {
    ctx->count[0] = ctx->count[1] = 0;
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    std::memset(ctx->buffer, 0, sizeof ctx->buffer);
}

void md5_update(md5_context* ctx, const unsigned char* data, size_t len) {
    if (len == 0) return;
    // count holds bits, so this is the number of bytes waiting in the buffer, 0 to 63.
    size_t index = (ctx->count[0] >> 3) & 0x3f;
    // Both halves are joined for the addition so that a carry out of the low word reaches the high
    // one.
    uint64_t bits = (static_cast<uint64_t>(ctx->count[1]) << 32) | ctx->count[0];
    bits += static_cast<uint64_t>(len) << 3;
    ctx->count[0] = static_cast<uint32_t>(bits);
    ctx->count[1] = static_cast<uint32_t>(bits >> 32);
    size_t part = 64 - index;
    size_t i = 0;
    // With 10 bytes waiting and 130 new ones, 54 complete the buffer, one block of 64 is
    // transformed straight from data, and the last 12 are kept at the start of the buffer.
    if (len >= part) {
        std::memcpy(&ctx->buffer[index], data, part);
        md5_transform(ctx->state, ctx->buffer);
        for (i = part; i + 63 < len; i += 64) md5_transform(ctx->state, &data[i]);
        index = 0;
    }
    std::memcpy(&ctx->buffer[index], &data[i], len - i);
}

void md5_final(unsigned char digest[16], md5_context* ctx) {
    unsigned char bits[8];
    // The length must be saved before the padding goes in, because md5_update counts the padding
    // bytes too.
    md5_encode(bits, ctx->count, 8);
    size_t index = (ctx->count[0] >> 3) & 0x3f;
    // Pads to 56 bytes modulo 64, leaving 8 for the length. 3 waiting bytes need 53 more, while 56
    // need 64 because the marker has to spill into a further block.
    size_t pad_len = index < 56 ? 56 - index : 120 - index;
    md5_update(ctx, MD5_PADDING, pad_len);
    md5_update(ctx, bits, 8);
    md5_encode(digest, ctx->state, 16);
    std::memset(ctx, 0, sizeof *ctx);
}

// out needs 33 bytes: 32 digits and the terminator.
char* md5_hex(const unsigned char digest[16], char* out) {
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 0xf];
    }
    out[32] = 0;
    return out;
}

char* md5_string(char* out, const void* data, size_t len) {
    unsigned char digest[16];
    // A null pointer is treated as empty input, whatever len says.
    md5_digest(data, data ? len : 0, digest);
    return md5_hex(digest, out);
}

int16_t md5_of_file(const char* path, char* out) {
    if (!out) return 0;
    // Leaves out as an empty string on the failures below. On success md5_hex also writes out[32],
    // so the buffer needs 33 bytes.
    std::memset(out, 0, 32);
    if (!path || !*path) return 0;
    FILE* f = platform_open_file(path, "rb");
    if (!f) return 0;
    md5_context ctx;
    md5_init(&ctx);
    unsigned char chunk[65536];
    size_t total = 0;
    bool failed = false;
    for (;;) {
        size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (got > 0) {
            md5_update(&ctx, chunk, got);
            total += got;
        }
        // A short read means either the end of the file or an error, and ferror tells them apart.
        if (got < sizeof chunk) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    unsigned char digest[16];
    // Runs even after a read error, because it also clears the context.
    md5_final(digest, &ctx);
    // An empty file counts as a failure, so its digest is not reported.
    if (failed || total == 0) return 0;
    md5_hex(digest, out);
    return 1;
}

// ------------------------------------------------------------- base64 ----

namespace {

const char B64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int B64_INVALID = -1;
// Lies just outside the values 0 to 63, so padding can be told from data, and masking with 0x3f
// turns it into zero bits.
constexpr int B64_PAD = 64;

int b64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return B64_PAD;
    return B64_INVALID;
}

}  // namespace

void base64_encode_group(unsigned char group[4]) {
    // The three input bytes are copied first because the four output characters overwrite them in
    // place. "Man" (77, 97, 110) gives the indexes 19, 22, 5 and 46, so "TWFu".
    unsigned char a = group[0], b = group[1], c = group[2];
    group[0] = static_cast<unsigned char>(B64_ALPHABET[a >> 2]);
    group[1] = static_cast<unsigned char>(B64_ALPHABET[((a & 0x03) << 4) | (b >> 4)]);
    group[2] = static_cast<unsigned char>(B64_ALPHABET[((b & 0x0f) << 2) | (c >> 6)]);
    group[3] = static_cast<unsigned char>(B64_ALPHABET[c & 0x3f]);
}

char* EncodeString64(const unsigned char* data, char** out, int len, int line_len, int16_t crlf) {
    // A non-null *out is refused, so an earlier result is not overwritten and lost. On success
    // *out and the return value are the same malloc block, which the caller frees.
    if (!out || *out) return nullptr;
    if (len < 0 || (len > 0 && !data)) return nullptr;
    // Rounded up to a multiple of 4 in 64 bits, so a huge value cannot wrap.
    int64_t line = line_len < 4 ? 0 : (static_cast<int64_t>(line_len) + 3) / 4 * 4;

    size_t groups = static_cast<size_t>(len) / 3;
    size_t body = groups * 4;
    size_t lines = line ? body / static_cast<size_t>(line) : 0;
    // Enough for the full groups, two characters per line break, four for a padded tail and the
    // terminator. Empty input still yields an allocated empty string.
    size_t size = body + 6 + 2 * lines + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text) return nullptr;

    size_t pos = 0;
    size_t written = 0;  // output chars without the breaks
    for (size_t g = 0; g < groups; ++g) {
        unsigned char quad[4] = {data[3 * g], data[3 * g + 1], data[3 * g + 2], 0};
        base64_encode_group(quad);
        std::memcpy(text + pos, quad, 4);
        pos += 4;
        written += 4;
        // Since line is a multiple of 4, breaks fall between groups. One also follows a full line
        // that ends the text: 57 bytes with lines of 76 end in a break.
        if (line && written % static_cast<size_t>(line) == 0) {
            if (crlf) text[pos++] = '\r';
            text[pos++] = '\n';
        }
    }
    int rest = len % 3;
    if (rest) {
        const unsigned char* tail = data + 3 * groups;
        // Missing bytes count as zero, and their characters are replaced by '=' below: a single
        // "M" becomes "TQ==".
        unsigned char quad[4] = {tail[0], rest == 2 ? tail[1] : static_cast<unsigned char>(0), 0, 0};
        base64_encode_group(quad);
        text[pos++] = static_cast<char>(quad[0]);
        text[pos++] = static_cast<char>(quad[1]);
        text[pos++] = rest == 2 ? static_cast<char>(quad[2]) : '=';
        text[pos++] = '=';
    }
    if (pos >= size) {
        std::printf("FATAL: Memory allocation in EncodeString64\n");
        std::free(text);
        return nullptr;
    }
    text[pos] = 0;
    *out = text;
    return text;
}

int DecodeString64(const char* text, char** out) {
    if (!text || !out || *out) return 0;
    size_t len = std::strlen(text);
    if (len <= 3) return 0;
    // Decoding turns 4 characters into at most 3 bytes, so the text's length is enough, and the
    // extra byte holds the terminator.
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(len + 1, 1));
    if (!bytes) return 0;
    size_t n = 0;
    int values[4];
    int have = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int v = *p < 128 ? b64_value(*p) : B64_INVALID;
        // Characters outside the alphabet, such as line breaks, are skipped without disturbing the
        // group being collected.
        if (v == B64_INVALID) continue;
        values[have++] = v;
        // Bytes come out in complete groups of four; one to three characters left at the end of
        // the text are dropped.
        if (have < 4) continue;
        have = 0;
        int a = values[0] & 0x3f, b = values[1] & 0x3f, c = values[2] & 0x3f, d = values[3] & 0x3f;
        unsigned char group[3] = {
            static_cast<unsigned char>((a << 2) | (b >> 4)),
            static_cast<unsigned char>(((b & 0x0f) << 4) | (c >> 2)),
            static_cast<unsigned char>(((c & 0x03) << 6) | d)};
        int count = 3;
        // One '=' at the end of the group leaves two bytes and two leave one, so "TQ==" yields
        // just "M". Decoding goes on with whatever follows the padding.
        if (values[3] == B64_PAD) count = values[2] == B64_PAD ? 1 : 2;
        std::memcpy(bytes + n, group, static_cast<size_t>(count));
        n += static_cast<size_t>(count);
    }
    bytes[n] = 0;
    *out = reinterpret_cast<char*>(bytes);
    // A text without a complete group returns 0 but still sets *out, so the caller must decide by
    // the pointer, not the count, whether there is something to free.
    return static_cast<int>(n);
}

// ------------------------------------------------------- text scrambler ----

int32_t text_checksum(const char* key) {
    if (!key) return 0;
    uint32_t sum = 0;
    for (uint32_t i = 0; key[i]; ++i) {
        // Weighted by position, so order matters: "abc" gives 97 * 0 + 98 * 1 + 99 * 2 = 296.
        // Bytes from 128 up count as negative, and the unsigned sum wraps without undefined
        // behaviour.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[i]))) * i;
    }
    // The first character has weight 0, so a one-character key would sum to 0; its character code
    // is returned instead, 97 for "a". An empty key returns 0.
    if (sum == 0) return static_cast<signed char>(key[0]);
    return static_cast<int32_t>(sum);
}

char* scramble_text(char* buf, int len, const char* key) {
    if (!buf) return nullptr;
    if (!key || !*key) return buf;
    size_t key_len = std::strlen(key);
    for (int i = 0; i < len; ++i) {
        // The index is at most key_len, so the furthest byte read is the key's terminator. A key
        // of 5 characters gives 0, 1, 2, 1, 0 and from then on 5, where k is 0.
        size_t at = key_len % (static_cast<size_t>(i) + 1);
        unsigned char k = static_cast<unsigned char>(key[at]);
        // One random number is drawn per byte, in order. Because the mixing is XOR, a second pass
        // with the same key restores the text if the generator repeats the same sequence.
        unsigned char r = static_cast<unsigned char>(crt_random_below(254) + 1);
        // The result may be a zero byte, so the caller has to keep the length and not treat the
        // buffer as a C string.
        buf[i] = static_cast<char>(static_cast<unsigned char>(buf[i]) ^ r ^ k);
    }
    return buf;
}
