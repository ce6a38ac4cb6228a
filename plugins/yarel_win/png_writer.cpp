/*
 * Encodes a canvas as an RGB PNG in memory and writes it to a file in one go. The pixels are kept
 * uncompressed in stored deflate blocks, which needs no compression library but makes files
 * slightly larger than the raw pixels. The checksums that PNG and zlib demand are computed here
 * too.
 */
#include "png_writer.h"

#include <algorithm>
#include <cstdio>

namespace yarel_win {

namespace {

// Most significant byte first, as PNG fields and the Adler-32 need; the stored block lengths go
// the other way round.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back((uint8_t)(v >> 24));
    out.push_back((uint8_t)(v >> 16));
    out.push_back((uint8_t)(v >> 8));
    out.push_back((uint8_t)v);
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length.
void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, (uint32_t)data.size());
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32_of(out.data() + start, out.size() - start));
}

}  // namespace

namespace {

// The CRC-32 table of the PNG chunks, made by the compiler.
struct Crc32Table {
    uint32_t entry[256] = {};
    constexpr Crc32Table() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[n] = c;
        }
    }
};
constexpr Crc32Table kCrc32Table;

}  // namespace

// Inverting on entry and exit lets the result for one piece be passed as crc to continue with the
// next.
uint32_t crc32_of(const uint8_t* data, size_t size, uint32_t crc) {
    const uint32_t* table = kCrc32Table.entry;
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32_of(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        // Reducing at every step keeps both sums below 65521, so they fit their 16-bit halves.
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::vector<uint8_t> encode_png(const Canvas& canvas) {
    const int w = canvas.width(), h = canvas.height();
    std::vector<uint8_t> raw;
    raw.reserve((size_t)h * (1 + (size_t)w * 3));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);  // filter: none
        const uint32_t* row = canvas.pixels() + (size_t)y * w;
        for (int x = 0; x < w; ++x) {
            raw.push_back((uint8_t)(row[x] >> 16));
            raw.push_back((uint8_t)(row[x] >> 8));
            raw.push_back((uint8_t)row[x]);
        }
    }
    std::vector<uint8_t> z;
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    z.push_back(0x78);  // deflate, 32K window
    z.push_back(0x01);  // no preset dictionary, fastest; 0x7801 is a multiple of 31
    size_t pos = 0;
    // A block's length field has 16 bits, hence the limit of 65535. A 640 x 400 canvas has 768400
    // raw bytes and takes 12 blocks, the last of 47515. The loop runs at least once, so a final
    // block is always written.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);  // stored block
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        // The format repeats the length with its bits inverted as a check.
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // The checksum covers the raw bytes, not the block headers.
    put32(z, adler32_of(raw.data(), raw.size()));

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, (uint32_t)w);
    put32(ihdr, (uint32_t)h);
    ihdr.push_back(8);  // bit depth
    ihdr.push_back(2);  // colour type: RGB
    ihdr.push_back(0);  // deflate
    ihdr.push_back(0);  // adaptive filtering
    ihdr.push_back(0);  // no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, const Canvas& canvas) {
    if (canvas.empty() || path.empty()) return false;
    const std::vector<uint8_t> bytes = encode_png(canvas);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and because buffered
    // data may fail only then. A failed write leaves the partial file in place.
    return fclose(f) == 0 && ok;
}

}  // namespace yarel_win
