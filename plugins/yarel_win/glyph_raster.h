// The font engine under the glyphs: one font at a pixel size, its metrics
// and each character rendered as a coverage mask. With a font library
// (glyph_raster_sdl.cpp) the characters are rendered from the font file;
// elsewhere (glyph_raster_baked.cpp) they come from masks rendered once by
// that engine and built into the plug-in, so both give the same pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace yarel_win {

struct RasterFont;

// A rendered character: width x height coverage values 0..255, its top
// line at the top of the font's line.
struct RasterGlyph {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage;
};

// Opens the glyph font at a pixel size; null when no font can be had.
RasterFont* raster_open(int pixels);
void raster_close(RasterFont* font);
// The advance of the capital M and the height of one line, in pixels.
int raster_advance(RasterFont* font);
int raster_line_height(RasterFont* font);
// Renders one Unicode character; false when the font has no glyph for it.
bool raster_render(RasterFont* font, uint16_t code, RasterGlyph& out);
// Stops the engine once every font is closed.
void raster_shutdown();

}  // namespace yarel_win
