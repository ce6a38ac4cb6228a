// The font engine of a plug-in without a font library: the glyph masks that
// the SDL engine rendered for the cell font and the label sizes, built in
// (glyph_masks.inc). A size that was not built in takes the largest one
// below it (else the smallest), so the cell font's choice of size ends at
// the same font as with the SDL engine.
#include <cstring>
#include <vector>

#include "glyph_masks.h"
#include "glyph_raster.h"
#include "glyphs.h"
#include "plugin_state.h"

namespace yarel_win {

namespace {

#include "glyph_masks.inc"

// The fonts decoded from the masks, in the plug-in record.
BakedFontsState& baked = plugin.baked;

void decode() {
    if (baked.decoded) return;
    baked.decoded = true;
    const std::vector<uint8_t> d = decode_glyph_masks(kGlyphMaskText);
    size_t at = 0;
    auto take = [&](size_t n) { return at + n <= d.size(); };
    if (!take(1)) return;
    const int count = d[at++];
    for (int f = 0; f < count; ++f) {
        if (!take(3)) return;
        BakedFont font;
        font.pixels = d[at];
        font.advance = d[at + 1];
        font.line_height = d[at + 2];
        at += 3;
        for (int b = 0; b < 256; ++b) {
            if (!take(2)) return;
            RasterGlyph& g = font.glyphs[b];
            g.width = d[at];
            g.height = d[at + 1];
            at += 2;
            const size_t n = (size_t)g.width * g.height;
            if (!take(n)) return;
            g.coverage.assign(d.begin() + (long)at, d.begin() + (long)(at + n));
            font.present[b] = n > 0;
            at += n;
        }
        baked.fonts.push_back(std::move(font));
    }
}

BakedFont* font_of(RasterFont* font) { return reinterpret_cast<BakedFont*>(font); }

}  // namespace

RasterFont* raster_open(int pixels) {
    decode();
    BakedFont* best = nullptr;
    for (BakedFont& f : baked.fonts)
        if (f.pixels <= pixels && (!best || f.pixels > best->pixels)) best = &f;
    if (!best)
        for (BakedFont& f : baked.fonts)
            if (!best || f.pixels < best->pixels) best = &f;
    return reinterpret_cast<RasterFont*>(best);
}

void raster_close(RasterFont*) {}

int raster_advance(RasterFont* font) { return font ? font_of(font)->advance : 0; }

int raster_line_height(RasterFont* font) { return font ? font_of(font)->line_height : 0; }

bool raster_render(RasterFont* font, uint16_t code, RasterGlyph& out) {
    out = RasterGlyph();
    if (!font || !code) return false;
    const BakedFont* f = font_of(font);
    for (int b = 0; b < 256; ++b)
        if (kCp437ToUnicode[b] == code && f->present[b]) {
            out = f->glyphs[b];
            return true;
        }
    return false;
}

// The masks stay decoded until the library goes: fonts may still be open.
void raster_shutdown() {}

}  // namespace yarel_win
