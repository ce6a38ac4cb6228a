/*
 * Checks MD5 digests, base64 text and a keyed XOR scrambler against fixed answers, and against a
 * second route to the same result where there is one. MD5 texts from split updates and from files
 * are compared with the one md5_string gives for the same bytes. The base64 helpers start from a
 * null output pointer, copy the result into a std::string and free the buffer. The scrambler draws
 * on the generator that crt_seed sets, so the same seed has to come before each pass over a text.
 */
#include "support/digests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/runtime.h"
#include "support/random.h"

namespace {

std::string md5_of(const std::string& data) {
    char out[33];
    md5_string(out, data.data(), data.size());
    return out;
}

TEST(Md5, KnownDigests) {
    struct Case {
        // A std::string carries its length along, so "a\0b" is hashed as 3 bytes instead of ending
        // at the zero.
        std::string data;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5_of(c.data), c.hex) << '"' << c.data << '"';
}

TEST(Md5, IncrementalEqualsOneShotAtEveryBlockBoundary) {
    std::string data;
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7 + 3);
    // The total stays at 300 bytes, four 64-byte blocks and 44 bytes over; only the cut moves. A
    // split of 63 leaves the first block one byte short, while 64 ends exactly on it.
    for (size_t split : {size_t(0), size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(128), size_t(299)}) {
        md5_context ctx;
        md5_init(&ctx);
        md5_update(&ctx, reinterpret_cast<const unsigned char*>(data.data()), split);
        md5_update(&ctx, reinterpret_cast<const unsigned char*>(data.data()) + split, data.size() - split);
        unsigned char digest[16];
        md5_final(digest, &ctx);
        char hex[33];
        md5_hex(digest, hex);
        EXPECT_EQ(std::string(hex), md5_of(data)) << "split " << split;
        // The context is cleared after the digest is taken.
        md5_context zero;
        // memset also zeroes any padding in the struct, which the memcmp below compares along with
        // the fields.
        std::memset(&zero, 0, sizeof zero);
        EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
    }
}

TEST(Md5, FileDigest) {
    std::string path = std::string(YAREL_BINARY_DIR) + "/md5_of_file_test.bin";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::string data;
    // i * 31 alone would repeat every 256 bytes; the i >> 8 term makes neighbouring stretches
    // differ. 200000 is 3125 blocks of 64, so the final padding needs a block of its own.
    for (int i = 0; i < 200000; ++i) data += static_cast<char>((i * 31) ^ (i >> 8));
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    char out[33];
    EXPECT_EQ(md5_of_file(path.c_str(), out), 1);
    EXPECT_EQ(std::string(out), md5_of(data));
    // Program paths may use backslashes.
    std::string windows_path = path;
    for (char& c : windows_path)
        if (c == '/') c = '\\';
    // Wipes the first answer, so the comparison below cannot pass on text left over from it.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(md5_of_file(windows_path.c_str(), out), 1);
    EXPECT_EQ(std::string(out), md5_of(data));
    // A folder is not a readable file.
    EXPECT_EQ(md5_of_file(YAREL_BINARY_DIR, out), 0);

    // Empty and missing files fail with the text cleared.
    f = std::fopen(path.c_str(), "wb");
    std::fclose(f);
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(md5_of_file(path.c_str(), out), 0);
    // The explicit 32 matters: std::string(out) would stop at the first zero and leave the other
    // 31 bytes unchecked.
    EXPECT_EQ(std::string(out, 32), std::string(32, '\0'));
    std::remove(path.c_str());
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(md5_of_file(path.c_str(), out), 0);
    EXPECT_EQ(std::string(out, 32), std::string(32, '\0'));
}

// The size is passed on, so zero bytes inside the data are encoded too. A null result becomes
// "<null>", which no encoded text can equal because '<' is not in the base64 alphabet.
std::string encode(const std::string& data, int line_len = 0, int16_t crlf = 0) {
    char* out = nullptr;
    char* r = EncodeString64(reinterpret_cast<const unsigned char*>(data.data()), &out, static_cast<int>(data.size()),
                             line_len, crlf);
    EXPECT_EQ(r, out);
    std::string s = out ? out : "<null>";
    std::free(out);
    return s;
}

TEST(Base64, EncodesWithPadding) {
    struct Case {
        const char* data;
        const char* text;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) EXPECT_EQ(encode(c.data), c.text) << c.data;
    // The 24 bits split into 63, 63, 56 and 0, so this covers '/' and a final zero byte that must
    // not be dropped.
    EXPECT_EQ(encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, LineBreaking) {
    // 57 bytes are 19 groups of three and give 19 * 4 = 76 characters, exactly one full line; 60
    // bytes give 80, a full line and one more group.
    std::string d57(57, 'x'), d60(60, 'x');
    std::string full = encode(d57);
    ASSERT_EQ(full.size(), 76u);
    EXPECT_EQ(encode(d57, 76, 1), full + "\r\n");
    EXPECT_EQ(encode(d57, 76, 0), full + "\n");
    std::string e60 = encode(d60);
    EXPECT_EQ(encode(d60, 76, 1), e60.substr(0, 76) + "\r\n" + e60.substr(76));
    // 75 is raised to 76; below 4 means no breaks.
    EXPECT_EQ(encode(d60, 75, 1), encode(d60, 76, 1));
    EXPECT_EQ(encode(d60, 3, 1), e60);
    // INT32_MAX is not a multiple of 4, and rounding it up would leave the int32_t range; the text
    // is still expected whole, without breaks.
    EXPECT_EQ(encode(d60, INT32_MAX, 1), e60);
    // Short lines: a padding group is never followed by a break.
    EXPECT_EQ(encode("abcdefgh", 4, 0), "YWJj\nZGVm\nZ2g=");
    EXPECT_EQ(encode("abcdef", 4, 0), "YWJj\nZGVm\n");
}

TEST(Base64, EncoderRefusesUnusableArguments) {
    // An output pointer that already holds something is refused and left as it was, so the block
    // is still the caller's to free.
    char* held = static_cast<char*>(std::malloc(1));
    char* out = held;
    EXPECT_EQ(EncodeString64(reinterpret_cast<const unsigned char*>("abc"), &out, 3, 0, 0), nullptr);
    EXPECT_EQ(out, held);
    std::free(held);
    out = nullptr;
    EXPECT_EQ(EncodeString64(nullptr, &out, 3, 0, 0), nullptr);
    EXPECT_EQ(out, nullptr);
}

std::string decode(const char* text, int* count = nullptr) {
    char* out = nullptr;
    int n = DecodeString64(text, &out);
    if (count) *count = n;
    // Takes the returned count as the length, so decoded zero bytes survive.
    std::string s = out ? std::string(out, static_cast<size_t>(n)) : "<null>";
    if (out) {
        EXPECT_EQ(out[n], 0);
    }
    std::free(out);
    return s;
}

TEST(Base64, Decodes) {
    struct Case {
        const char* text;
        std::string data;
    };
    // Characters outside the alphabet do not count towards a group of four. In "YQ==YWJj" the
    // first group gives "a" and the second "abc", hence "aabc".
    const Case cases[] = {
        {"YWJj", "abc"},
        {"YWI=", "ab"},
        {"YQ==", "a"},
        {"YW\r\nJj", "abc"},
        {" Y W J j ", "abc"},
        {"YWJjZA", "abc"},          // a short last group is dropped
        {"YQ==YWJj", "aabc"},       // padding does not end the walk
        {"Zm9vYmFy", "foobar"},
        {"//4A", std::string("\xff\xfe\x00", 3)},
        {"YW\xc3\xa9Jj", "abc"},    // bytes above 127 are skipped
    };
    for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.data) << c.text;
    int n = -1;
    // Three characters make no whole group, so there is no output at all, just as for a null text.
    EXPECT_EQ(decode("YWJ", &n), "<null>");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(decode(nullptr, &n), "<null>");
    EXPECT_EQ(n, 0);
    char* held = static_cast<char*>(std::malloc(1));
    char* out = held;
    EXPECT_EQ(DecodeString64("YWJj", &out), 0);
    EXPECT_EQ(out, held);
    std::free(held);
}

TEST(Base64, RoundTripsAllByteValues) {
    std::string data;
    for (int i = 0; i < 256; ++i) data += static_cast<char>(i);
    // 4 and 256 leave one byte over a multiple of three, 5 and 200 leave two, so both paddings
    // occur. The two longer texts also contain line breaks that the decoder has to skip.
    for (size_t len : {size_t(4), size_t(5), size_t(200), size_t(256)}) {
        std::string part = data.substr(0, len);
        std::string text = encode(part, 76, 1);
        EXPECT_EQ(decode(text.c_str()), part) << len;
    }
}

TEST(Scrambler, KeyChecksum) {
    struct Case {
        const char* key;
        int32_t sum;
    };
    // Characters count as signed and are weighted by their index: "abc" gives 0 * 97 + 1 * 98 + 2
    // * 99 = 296. A single character, whose weight would be 0, gives its own value instead.
    const Case cases[] = {
        {"ab", 98}, {"a", 97}, {"abc", 98 + 2 * 99}, {"", 0}, {"\xff", -1}, {"a\xff", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(text_checksum(c.key), c.sum) << c.key;
    EXPECT_EQ(text_checksum(nullptr), 0);
    // A long key wraps instead of overflowing.
    std::string longkey(70000, 'z');
    // The full sum, 122 * 70000 * 69999 / 2, is far beyond 32 bits; unsigned arithmetic reduces it
    // modulo 2^32 with defined behaviour.
    uint32_t expect = 0;
    for (uint32_t i = 0; i < longkey.size(); ++i) expect += 'z' * i;
    EXPECT_EQ(text_checksum(longkey.c_str()), static_cast<int32_t>(expect));
}

TEST(Scrambler, KeystreamAndRoundTrip) {
    const char* key = "Key";
    std::string plain = "Signal box at Wystane, 06:15 down train";
    std::string buf = plain;
    crt_seed(static_cast<uint32_t>(text_checksum(key)));
    EXPECT_EQ(scramble_text(buf.data(), static_cast<int>(buf.size()), key), buf.data());
    EXPECT_NE(buf, plain);

    // Each byte is mixed with key[len mod (i + 1)] and (rand() mod 254) + 1.
    uint32_t state = static_cast<uint32_t>(text_checksum(key));
    for (size_t i = 0; i < plain.size(); ++i) {
        state = state * 214013u + 2531011u;
        unsigned r = ((state >> 16) & 0x7fff) % 254 + 1;
        // With length 3 the index is 0, 1, 0 for the first three bytes and 3 from then on. That is
        // the key's terminating zero, so from the fourth byte on the generator alone alters the
        // text.
        unsigned k = static_cast<unsigned char>(key[3 % (i + 1)]);
        ASSERT_EQ(static_cast<unsigned char>(buf[i]), (static_cast<unsigned char>(plain[i]) ^ r ^ k) & 0xff) << i;
    }

    // XOR undoes itself only against the same stream, and the first pass has moved the generator
    // on, so it is set back to the same seed.
    crt_seed(static_cast<uint32_t>(text_checksum(key)));
    scramble_text(buf.data(), static_cast<int>(buf.size()), key);
    EXPECT_EQ(buf, plain);
}

TEST(Scrambler, DegenerateArguments) {
    EXPECT_EQ(scramble_text(nullptr, 3, "k"), nullptr);
    char buf[] = "abc";
    // Without a usable key the text stays as it is, yet the buffer is still returned; null comes
    // back only for a null text.
    EXPECT_EQ(scramble_text(buf, 3, ""), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(scramble_text(buf, 3, nullptr), buf);
    EXPECT_STREQ(buf, "abc");
}

}  // namespace
