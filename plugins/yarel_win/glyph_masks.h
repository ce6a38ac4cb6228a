// The glyph masks built into the plug-in where no font engine is linked:
// the fonts of the cells and of the label sizes, as the SDL engine renders
// them (tools/bake_glyphs.cpp writes them into glyph_masks.inc).
//
// The data are one byte stream: the number of fonts, then per font its
// pixel size, the advance of M, the line height, and for each code page
// 437 byte the width and height of its rendered glyph (0 x 0: none) and
// its coverage values row by row. In the text, a letter g to z stands for
// a run of 1 to 20 zero bytes and every other byte is two hexadecimal
// digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace yarel_win {

// The cell size the masks are rendered for and the label sizes built in.
constexpr int kMaskCellWidth = 10;
constexpr int kMaskCellHeight = 16;
constexpr int kMaskLabelPoints[] = {6, 8, 12, 16};

std::string encode_glyph_masks(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> decode_glyph_masks(const char* text);

}  // namespace yarel_win
