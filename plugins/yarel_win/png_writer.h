// Writes the drawing surface as a PNG file: 8-bit RGB, no filtering, the
// image data in uncompressed deflate blocks inside a zlib stream (CRC-32 on
// every chunk, Adler-32 on the stream), so no compression library is needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace yarel_win {

uint32_t crc32_of(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32_of(const uint8_t* data, size_t size);

// The PNG image of the canvas as bytes.
std::vector<uint8_t> encode_png(const Canvas& canvas);
// Writes it to path; false when the file cannot be written whole.
bool write_png(const std::string& path, const Canvas& canvas);

}  // namespace yarel_win
