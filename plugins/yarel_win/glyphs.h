// Code page 437 glyphs in cells of a given size. Text is drawn byte by byte:
// the line-drawing, shade and block characters are drawn from their shapes
// so that they meet exactly at the cell edges (a box's sides run into the
// tees and corners drawn later in the cells next to them); every other byte
// is the glyph of its Unicode character in DejaVu Sans Mono, rendered once
// into a coverage mask of the cell by the font engine (glyph_raster.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas.h"

namespace yarel_win {

struct RasterFont;

// The Unicode character of each code page 437 byte (0 and 255 are blanks).
extern const uint16_t kCp437ToUnicode[256];

class GlyphFont {
public:
    // A font whose cells are cell_width x cell_height pixels, with glyphs of
    // the largest size that fits them.
    static GlyphFont for_cells(int cell_width, int cell_height);
    // A label font of the given pixel size; its cells follow from the font.
    static GlyphFont of_pixel_size(int pixels);

    GlyphFont() = default;
    GlyphFont(GlyphFont&& other) noexcept;
    GlyphFont& operator=(GlyphFont&& other) noexcept;
    GlyphFont(const GlyphFont&) = delete;
    GlyphFont& operator=(const GlyphFont&) = delete;
    ~GlyphFont();

    int cell_width() const { return cell_width_; }
    // The pixel size of the font the glyphs come from, 0 when none opened.
    int pixels() const { return pixels_; }
    int cell_height() const { return cell_height_; }

    // Draws one byte in its cell at (x, y): the cell's background, then the
    // glyph in the foreground colour.
    void draw(Canvas& canvas, int x, int y, unsigned char byte, Colour fg, Colour bg);

private:
    const std::vector<uint8_t>& mask(unsigned char byte);
    void open(int pixels);

    RasterFont* font_ = nullptr;  // the glyphs' font, null when none could be opened
    int pixels_ = 0;
    int cell_width_ = 8;
    int cell_height_ = 16;
    int glyph_top_ = 0;    // cell row of the rendered glyph's top line
    int glyph_left_ = 0;   // cell column of the rendered glyph's left edge
    std::array<std::vector<uint8_t>, 256> masks_;
    std::array<bool, 256> ready_{};
};

// True for the bytes drawn from their shapes rather than from the font.
bool glyph_drawn_from_shape(unsigned char byte);

// The pixel size of a label font of the given points (on a 96-dpi screen).
int label_font_pixels(int points);

// Releases the font engine once no font is left open.
void glyph_fonts_shutdown();

}  // namespace yarel_win
