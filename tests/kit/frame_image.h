// Frames read back in tests: the PNG files that the drawing plug-in writes
// (8-bit RGB, stored deflate blocks, filter 0), checked chunk by chunk, and
// X window dumps of a screen, each as an image of 0xRRGGBB pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace frames {

using Rgb = uint32_t;

// An image read back: from our PNG frames or from an X window dump.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> px;
    // Pixels lie row by row from the top, so with width 4 the pixel (1, 2) is px[9]. Nothing
    // checks the range: x must be below width and y below height.
    Rgb at(int x, int y) const { return px[(size_t)y * width + x]; }
};

inline uint32_t be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// Works bit by bit with the reflected polynomial, starting from all ones and inverting at the end,
// as PNG chunks require. The text "123456789" gives 0xCBF43926, and no bytes give 0.
inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// A file that cannot be opened gives an empty vector, which both decoders then refuse by their
// first size check.
inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads an 8-bit RGB PNG whose zlib stream holds stored blocks, checking
// every chunk's CRC and the stream's Adler-32 on the way.
inline bool decode_png(const std::string& path, Image& img, std::string& why) {
    const std::vector<uint8_t> d = read_bytes(path);
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The comma expression stores the reason and returns false. On later failures img may already
    // hold a size or some pixels, so use it only after true.
    if (d.size() < 8 || !std::equal(sig, sig + 8, d.begin())) return why = "no PNG signature", false;
    std::vector<uint8_t> z;
    size_t pos = 8;
    bool ended = false;
    // Length, type and CRC take 12 bytes beside the data, so an empty IEND still fits. Bytes after
    // IEND are not looked at.
    while (pos + 12 <= d.size() && !ended) {
        const uint32_t len = be32(&d[pos]);
        if (pos + 12 + len > d.size()) return why = "truncated chunk", false;
        const std::string type(d.begin() + pos + 4, d.begin() + pos + 8);
        // The CRC covers the type and the data but not the length, hence len + 4 bytes from pos +
        // 4.
        if (crc32(&d[pos + 4], len + 4) != be32(&d[pos + 8 + len])) return why = "bad CRC in " + type, false;
        const uint8_t* body = &d[pos + 8];
        if (type == "IHDR") {
            img.width = (int)be32(body);
            img.height = (int)be32(body + 4);
            if (body[8] != 8 || body[9] != 2) return why = "not 8-bit RGB", false;
        } else if (type == "IDAT") {
            // The zlib stream may be split anywhere between IDAT chunks, so it is joined before
            // any of it is parsed.
            z.insert(z.end(), body, body + len);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + len;
    }
    if (!ended) return why = "no IEND", false;
    // Two header bytes and four of Adler-32 make the minimum of 6. The header, read big-endian,
    // must be a multiple of 31: 0x7801 is 30721, or 31 * 991.
    if (z.size() < 6 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[0] & 0x0F) != 8) return why = "bad zlib header", false;
    std::vector<uint8_t> raw;
    size_t p = 2;
    for (;;) {
        if (p + 5 > z.size()) return why = "truncated deflate", false;
        const uint8_t head = z[p];
        if ((head & 0x06) != 0) return why = "not a stored block", false;
        // Deflate lengths are little-endian, unlike PNG's own numbers, and the second is the
        // complement of the first: 05 00 FA FF gives n = 5 and nn = 0xFFFA.
        const unsigned n = z[p + 1] | z[p + 2] << 8, nn = z[p + 3] | z[p + 4] << 8;
        if ((n ^ 0xFFFF) != nn) return why = "bad stored length", false;
        if (p + 5 + n > z.size()) return why = "truncated stored block", false;
        raw.insert(raw.end(), z.begin() + p + 5, z.begin() + p + 5 + n);
        p += 5 + n;
        if (head & 1) break;
    }
    // For the single byte 0x61 both sums end at 98, so the stored checksum is 0x00620062.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    if (p + 4 > z.size() || be32(&z[p]) != ((b << 16) | a)) return why = "bad Adler-32", false;
    // Each row starts with its filter byte: a width of 2 gives 7 bytes a row.
    const size_t stride = 1 + (size_t)img.width * 3;
    if (raw.size() != stride * img.height) return why = "wrong image data size", false;
    img.px.resize((size_t)img.width * img.height);
    for (int y = 0; y < img.height; ++y) {
        if (raw[y * stride] != 0) return why = "unexpected filter", false;
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* q = &raw[y * stride + 1 + (size_t)x * 3];
            img.px[(size_t)y * img.width + x] = (Rgb)q[0] << 16 | q[1] << 8 | q[2];
        }
    }
    return true;
}

// Reads an X window dump (ZPixmap, 24 or 32 bits a pixel).
inline bool decode_xwd(const std::string& path, Image& img, std::string& why) {
    const std::vector<uint8_t> d = read_bytes(path);
    // The 100 bytes hold 25 header fields of four bytes, so every field index used below is in
    // range.
    if (d.size() < 100) return why = "dump too short", false;
    auto field = [&](int i) { return be32(&d[(size_t)i * 4]); };
    const uint32_t header = field(0), format = field(2), order = field(7), bpp = field(11), line = field(12);
    const uint32_t rmask = field(14), gmask = field(15), bmask = field(16), ncolors = field(19);
    img.width = (int)field(4);
    img.height = (int)field(5);
    if (format != 2 || (bpp != 32 && bpp != 24)) return why = "unexpected dump format", false;
    // Pixels follow the header and a colour table of 12 bytes an entry.
    const size_t start = header + (size_t)ncolors * 12;
    if (start + (size_t)line * img.height > d.size()) return why = "dump truncated", false;
    auto channel = [](uint32_t v, uint32_t mask) {
        // Without this return a zero mask would keep the loop below searching for a set bit.
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        // For 0x123456 and mask 0x00FF00 the shift is 8 and the result 0x34.
        return (v & mask) >> shift;
    };
    img.px.resize((size_t)img.width * img.height);
    const int bytes = (int)bpp / 8;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Rows advance by the dump's own line length, which may include padding after the last
            // pixel.
            const uint8_t* q = &d[start + (size_t)y * line + (size_t)x * bytes];
            uint32_t v = 0;
            // Order 0 puts the lowest byte first: 56 34 12 becomes 0x123456. Otherwise the bytes
            // are taken from the far end.
            for (int k = 0; k < bytes; ++k) v |= (uint32_t)q[order == 0 ? k : bytes - 1 - k] << (8 * k);
            img.px[(size_t)y * img.width + x] = channel(v, rmask) << 16 | channel(v, gmask) << 8 | channel(v, bmask);
        }
    return true;
}

}  // namespace frames
