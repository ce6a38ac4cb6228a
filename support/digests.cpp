#include "support/digests.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem.h"
#include "support/random.h"

// ---------------------------------------------------------------- MD5 ----

namespace {

const unsigned char MD5_PADDING[64] = {0x80};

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

void md5_encode(unsigned char* out, const uint32_t* in, size_t len) {
    for (size_t i = 0, j = 0; j + 4 <= len; ++i, j += 4) {
        out[j] = static_cast<unsigned char>(in[i] & 0xff);
        out[j + 1] = static_cast<unsigned char>((in[i] >> 8) & 0xff);
        out[j + 2] = static_cast<unsigned char>((in[i] >> 16) & 0xff);
        out[j + 3] = static_cast<unsigned char>((in[i] >> 24) & 0xff);
    }
}

void md5_decode(uint32_t* out, const unsigned char* in, size_t len) {
    for (size_t i = 0, j = 0; j + 4 <= len; ++i, j += 4) {
        out[i] = static_cast<uint32_t>(in[j]) | (static_cast<uint32_t>(in[j + 1]) << 8) |
                 (static_cast<uint32_t>(in[j + 2]) << 16) | (static_cast<uint32_t>(in[j + 3]) << 24);
    }
}

void md5_transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t x[16];
    md5_decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        switch (i / 16) {
        case 0: f = md5_f(b, c, d); g = i; break;
        case 1: f = md5_g(b, c, d); g = (5 * i + 1) % 16; break;
        case 2: f = md5_h(b, c, d); g = (3 * i + 5) % 16; break;
        default: f = md5_i(b, c, d); g = (7 * i) % 16; break;
        }
        uint32_t t = d;
        d = c;
        c = b;
        b = b + rotl(a + f + MD5_K[i] + x[g], MD5_SHIFT[i]);
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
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
    size_t index = (ctx->count[0] >> 3) & 0x3f;
    uint64_t bits = (static_cast<uint64_t>(ctx->count[1]) << 32) | ctx->count[0];
    bits += static_cast<uint64_t>(len) << 3;
    ctx->count[0] = static_cast<uint32_t>(bits);
    ctx->count[1] = static_cast<uint32_t>(bits >> 32);
    size_t part = 64 - index;
    size_t i = 0;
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
    md5_encode(bits, ctx->count, 8);
    size_t index = (ctx->count[0] >> 3) & 0x3f;
    size_t pad_len = index < 56 ? 56 - index : 120 - index;
    md5_update(ctx, MD5_PADDING, pad_len);
    md5_update(ctx, bits, 8);
    md5_encode(digest, ctx->state, 16);
    std::memset(ctx, 0, sizeof *ctx);
}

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
    md5_context ctx;
    unsigned char digest[16];
    md5_init(&ctx);
    if (data) md5_update(&ctx, static_cast<const unsigned char*>(data), len);
    md5_final(digest, &ctx);
    return md5_hex(digest, out);
}

int16_t md5_of_file(const char* path, char* out) {
    if (!out) return 0;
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
        if (got < sizeof chunk) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    unsigned char digest[16];
    md5_final(digest, &ctx);
    if (failed || total == 0) return 0;
    md5_hex(digest, out);
    return 1;
}

// ------------------------------------------------------------- base64 ----

namespace {

const char B64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int B64_INVALID = -1;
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
    unsigned char a = group[0], b = group[1], c = group[2];
    group[0] = static_cast<unsigned char>(B64_ALPHABET[a >> 2]);
    group[1] = static_cast<unsigned char>(B64_ALPHABET[((a & 0x03) << 4) | (b >> 4)]);
    group[2] = static_cast<unsigned char>(B64_ALPHABET[((b & 0x0f) << 2) | (c >> 6)]);
    group[3] = static_cast<unsigned char>(B64_ALPHABET[c & 0x3f]);
}

char* EncodeString64(const unsigned char* data, char** out, int len, int line_len, int16_t crlf) {
    if (!out || *out) return nullptr;
    if (len < 0 || (len > 0 && !data)) return nullptr;
    // Rounded up to a multiple of 4 in 64 bits, so a huge value cannot wrap.
    int64_t line = line_len < 4 ? 0 : (static_cast<int64_t>(line_len) + 3) / 4 * 4;

    size_t groups = static_cast<size_t>(len) / 3;
    size_t body = groups * 4;
    size_t lines = line ? body / static_cast<size_t>(line) : 0;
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
        if (line && written % static_cast<size_t>(line) == 0) {
            if (crlf) text[pos++] = '\r';
            text[pos++] = '\n';
        }
    }
    int rest = len % 3;
    if (rest) {
        const unsigned char* tail = data + 3 * groups;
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
    unsigned char* bytes = static_cast<unsigned char*>(std::calloc(len + 1, 1));
    if (!bytes) return 0;
    size_t n = 0;
    int values[4];
    int have = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        int v = *p < 128 ? b64_value(*p) : B64_INVALID;
        if (v == B64_INVALID) continue;
        values[have++] = v;
        if (have < 4) continue;
        have = 0;
        int a = values[0] & 0x3f, b = values[1] & 0x3f, c = values[2] & 0x3f, d = values[3] & 0x3f;
        unsigned char group[3] = {
            static_cast<unsigned char>((a << 2) | (b >> 4)),
            static_cast<unsigned char>(((b & 0x0f) << 4) | (c >> 2)),
            static_cast<unsigned char>(((c & 0x03) << 6) | d)};
        int count = 3;
        if (values[3] == B64_PAD) count = values[2] == B64_PAD ? 1 : 2;
        std::memcpy(bytes + n, group, static_cast<size_t>(count));
        n += static_cast<size_t>(count);
    }
    bytes[n] = 0;
    *out = reinterpret_cast<char*>(bytes);
    return static_cast<int>(n);
}

// ------------------------------------------------------- text scrambler ----

int32_t text_checksum(const char* key) {
    if (!key) return 0;
    uint32_t sum = 0;
    for (uint32_t i = 0; key[i]; ++i) {
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(key[i]))) * i;
    }
    if (sum == 0) return static_cast<signed char>(key[0]);
    return static_cast<int32_t>(sum);
}

char* scramble_text(char* buf, int len, const char* key) {
    if (!buf) return nullptr;
    if (!key || !*key) return buf;
    size_t key_len = std::strlen(key);
    for (int i = 0; i < len; ++i) {
        size_t at = key_len % (static_cast<size_t>(i) + 1);
        unsigned char k = static_cast<unsigned char>(key[at]);
        unsigned char r = static_cast<unsigned char>(crt_random_below(254) + 1);
        buf[i] = static_cast<char>(static_cast<unsigned char>(buf[i]) ^ r ^ k);
    }
    return buf;
}
