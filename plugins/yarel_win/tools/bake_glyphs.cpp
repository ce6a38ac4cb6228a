// Renders the glyph masks that the plug-in builds in where it links no font
// engine (the Windows plug-in), with the SDL engine the Linux plug-in draws
// with, and writes them as glyph_masks.inc: bake_glyphs OUTPUT.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "plugins/yarel_win/glyph_masks.h"
#include "plugins/yarel_win/glyph_raster.h"
#include "plugins/yarel_win/glyphs.h"

using namespace yarel_win;

// Builds one byte stream: a count of sizes, then for each size its pixel size, advance and line
// height, followed by 256 glyph records. Exits with 2 on wrong usage, 1 when no size opens or the
// output fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: bake_glyphs OUTPUT\n");
        return 2;
    }
    // The font sizes that the cells and the labels use.
    std::set<int> sizes;
    {
        GlyphFont cells = GlyphFont::for_cells(kMaskCellWidth, kMaskCellHeight);
        if (cells.pixels() > 0) sizes.insert(cells.pixels());
    }
    // The set drops duplicates, so a size shared by cells and labels is baked once, and sizes come
    // out ascending.
    for (int points : kMaskLabelPoints) sizes.insert(label_font_pixels(points));
    std::vector<uint8_t> bytes;
    std::vector<int> baked;
    for (int px : sizes) {
        RasterFont* f = raster_open(px);
        if (!f) continue;
        baked.push_back(px);
        bytes.push_back((uint8_t)px);
        bytes.push_back((uint8_t)raster_advance(f));
        bytes.push_back((uint8_t)raster_line_height(f));
        for (int b = 0; b < 256; ++b) {
            RasterGlyph g;
            // Records carry no character code, only their position, so a skipped glyph still needs
            // its 0 by 0 record. Width and height each get one byte, hence the limit of 255.
            if (glyph_drawn_from_shape((unsigned char)b) || !raster_render(f, kCp437ToUnicode[b], g) || g.width > 255 ||
                g.height > 255) {
                bytes.push_back(0);
                bytes.push_back(0);
                continue;
            }
            bytes.push_back((uint8_t)g.width);
            bytes.push_back((uint8_t)g.height);
            bytes.insert(bytes.end(), g.coverage.begin(), g.coverage.end());
        }
        raster_close(f);
    }
    raster_shutdown();
    if (baked.empty()) {
        fprintf(stderr, "bake_glyphs: the font cannot be opened\n");
        return 1;
    }
    // Sizes that failed to open were skipped, so the count is known only now.
    bytes.insert(bytes.begin(), (uint8_t)baked.size());
    const std::string text = encode_glyph_masks(bytes);
    std::ofstream out(argv[1], std::ios::binary);
    out << "// Glyph masks of DejaVu Sans Mono as the SDL font engine renders them, at\n// the pixel sizes";
    for (int px : baked) out << " " << px;
    out << "; written by tools/bake_glyphs.cpp, not edited by hand.\nstatic const char kGlyphMaskText[] =\n";
    // Adjacent literals join into one string: 250 characters become pieces of 100, 100 and 50.
    // Nothing is escaped here, so the encoded text must hold no quotes or backslashes.
    for (size_t i = 0; i < text.size(); i += 100) out << "    \"" << text.substr(i, 100) << "\"\n";
    out << "    ;\n";
    // Closing flushes the buffer, so the test below also catches a late write error.
    out.close();
    if (!out) {
        fprintf(stderr, "bake_glyphs: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
