/*
 * Builds a coverage mask of the cell for a code page 437 byte when it is first drawn, then paints
 * from that mask. Line, shade and block characters are computed from the cell size, while the
 * others come from the font engine and are centred and clipped to the cell. A GlyphFont owns one
 * engine font and its masks, so both move together and the font is closed once. Without a font,
 * drawing still works, with hollow boxes for the letters.
 */
#include "glyphs.h"

#include <algorithm>

#include "glyph_raster.h"

namespace yarel_win {

// The built-in font engine also searches this table from code to byte, so its entries and the
// baked masks must keep agreeing.
const uint16_t kCp437ToUnicode[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0000,
};

namespace {

// The arms of the line-drawing characters 0xB3 to 0xDA: up, down, left,
// right, each 0 (none), 1 (single) or 2 (double).
struct Arms {
    uint8_t up, down, left, right;
};
// The index is the byte less 0xB3: 0xC9 is entry 22, {0, 2, 0, 2}, a corner with double arms down
// and right.
const Arms kBoxArms[0xDA - 0xB3 + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},  // B3-B9
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0},                // BA-BF
    {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C0-C6
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2},  // C7-CD
    {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2},  // CE-D4
    {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                // D5-DA
};

// The coverage mask of a line-drawing, shade or block character.
std::vector<uint8_t> shape_mask(unsigned char b, int w, int h) {
    std::vector<uint8_t> m((size_t)w * h, 0);
    // Clipping here lets strokes be placed without checks, even where a tiny cell has no room for
    // a double line.
    auto set = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) m[(size_t)y * w + x] = 255;
    };
    // The ends may come in either order and both are painted; thickness grows downwards from y,
    // and in vline to the right from x.
    auto hline = [&](int y, int xa, int xb, int t) {
        if (xa > xb) std::swap(xa, xb);
        for (int k = 0; k < t; ++k)
            for (int x = xa; x <= xb; ++x) set(x, y + k);
    };
    auto vline = [&](int x, int ya, int yb, int t) {
        if (ya > yb) std::swap(ya, yb);
        for (int k = 0; k < t; ++k)
            for (int y = ya; y <= yb; ++y) set(x + k, y);
    };
    if (b >= 0xB0 && b <= 0xB2) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The three shades light a quarter, half and three quarters of the pixels. Parity
                // counts from the cell's corner, so the pattern runs on unbroken between cells of
                // even size.
                bool on = b == 0xB0 ? (x % 2 == 0 && y % 2 == 0) : b == 0xB1 ? ((x + y) % 2 == 0) : !(x % 2 == 1 && y % 2 == 1);
                if (on) set(x, y);
            }
        return m;
    }
    if (b >= 0xDB && b <= 0xDF) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Opposite halves share no pixel and leave none out; in an odd size the lower or
                // right half gets the extra row or column.
                bool on = b == 0xDB || (b == 0xDC && y >= h / 2) || (b == 0xDD && x < w / 2) || (b == 0xDE && x >= w / 2) ||
                          (b == 0xDF && y < h / 2);
                if (on) set(x, y);
            }
        return m;
    }
    // The blanks 0, 0x20 and 0xFF leave here with an empty mask.
    if (b < 0xB3 || b > 0xDA) return m;
    const Arms a = kBoxArms[b - 0xB3];
    // A 10 x 16 cell gives t = 1, d = 2, cx = 4 and cy = 7, so double lines run in columns 2 and 6
    // and rows 5 and 9.
    const int t = std::max(1, std::min(w, h) / 12);  // stroke thickness
    const int d = std::max(2, std::min(w, h) / 5);    // half distance of a double line
    const int cx = (w - t) / 2, cy = (h - t) / 2;
    // Where a stroke of a vertical arm ends towards the middle: near is the
    // horizontal stroke on the arm's own side, far the one beyond the middle.
    auto vertical_end = [&](bool up, int side_arm, int other_side_arm, bool opposite) {
        // For 0xC9 in a 10 x 16 cell, the down arm's right stroke faces the right arm and stops at
        // row 9, the inner corner. The left stroke has no arm on its side and goes on to row 5,
        // the outer corner.
        const int near_y = up ? cy - d : cy + d, far_y = up ? cy + d : cy - d;
        if (side_arm == 2) return near_y;
        // With an arm opposite, both halves of the stroke meet at the middle and form one unbroken
        // line.
        if (opposite) return cy;
        if (other_side_arm == 2) return far_y;
        return cy;
    };
    // The same rule turned by a quarter: the upper and lower strokes of a side arm end at the
    // columns of the vertical strokes.
    auto horizontal_end = [&](bool left, int side_arm, int other_side_arm, bool opposite) {
        const int near_x = left ? cx - d : cx + d, far_x = left ? cx + d : cx - d;
        if (side_arm == 2) return near_x;
        if (opposite) return cx;
        if (other_side_arm == 2) return far_x;
        return cx;
    };
    // Between two double arms a single stroke stops at the nearer line, keeping the gap open
    // (0xCF: row 5). With a double arm on one side only it crosses to the farther line and so
    // touches both (0xD5: from the bottom up to row 5).
    auto single_vertical_end = [&](bool up) {
        if (a.left == 2 && a.right == 2) return up ? cy - d : cy + d;
        if (a.left == 2 || a.right == 2) return up ? cy + d : cy - d;
        return cy;
    };
    auto single_horizontal_end = [&](bool left) {
        if (a.up == 2 && a.down == 2) return left ? cx - d : cx + d;
        if (a.up == 2 || a.down == 2) return left ? cx + d : cx - d;
        return cx;
    };
    // Strokes start on the cell's outermost row or column, which makes them join those of the
    // neighbouring cells.
    for (int pass = 0; pass < 2; ++pass) {
        const bool up = pass == 0;
        const int arm = up ? a.up : a.down;
        const bool opposite = (up ? a.down : a.up) != 0;
        const int edge = up ? 0 : h - 1;
        if (arm == 1) vline(cx, edge, single_vertical_end(up), t);
        if (arm == 2) {
            // Each stroke passes the arm on its own side first, hence the swapped arguments in the
            // second call.
            vline(cx - d, edge, vertical_end(up, a.left, a.right, opposite), t);
            vline(cx + d, edge, vertical_end(up, a.right, a.left, opposite), t);
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool left = pass == 0;
        const int arm = left ? a.left : a.right;
        const bool opposite = (left ? a.right : a.left) != 0;
        const int edge = left ? 0 : w - 1;
        if (arm == 1) hline(cy, edge, single_horizontal_end(left), t);
        if (arm == 2) {
            hline(cy - d, edge, horizontal_end(left, a.up, a.down, opposite), t);
            hline(cy + d, edge, horizontal_end(left, a.down, a.up, opposite), t);
        }
    }
    return m;
}

}  // namespace

// Bytes accepted here never reach raster_render; mask() sends them to shape_mask instead.
bool glyph_drawn_from_shape(unsigned char b) { return (b >= 0xB0 && b <= 0xDF) || b == 0 || b == 0xFF || b == 0x20; }

// Adding 36, half of 72, rounds to the nearest pixel: 8 points give 804 / 72 = 11.
int label_font_pixels(int points) { return std::max(1, (points * 96 + 36) / 72); }

// The members hold their defaults by now, so the assignment finds a null font to close, which does
// nothing.
GlyphFont::GlyphFont(GlyphFont&& o) noexcept { *this = std::move(o); }

// The source gives up its font pointer, or two destructors would close the same font. Its ready
// flags are cleared because its masks have moved away, and draw would index into empty vectors.
GlyphFont& GlyphFont::operator=(GlyphFont&& o) noexcept {
    if (this != &o) {
        raster_close(font_);
        font_ = o.font_;
        o.font_ = nullptr;
        pixels_ = o.pixels_;
        cell_width_ = o.cell_width_;
        cell_height_ = o.cell_height_;
        glyph_top_ = o.glyph_top_;
        glyph_left_ = o.glyph_left_;
        masks_ = std::move(o.masks_);
        ready_ = o.ready_;
        o.ready_.fill(false);
    }
    return *this;
}

GlyphFont::~GlyphFont() { raster_close(font_); }

// Overwrites font_ without closing it, so it may be called only while no font is held.
void GlyphFont::open(int pixels) {
    font_ = raster_open(pixels);
    pixels_ = font_ ? pixels : 0;
}

GlyphFont GlyphFont::for_cells(int cell_width, int cell_height) {
    GlyphFont g;
    g.cell_width_ = std::max(1, cell_width);
    g.cell_height_ = std::max(1, cell_height);
    // The largest size whose advance fits the cell width and whose letters
    // (ascent less the room kept above capitals, plus descent) fit its height.
    for (int px = cell_height * 2; px >= 4; --px) {
        g.open(px);
        if (!g.font_) break;
        const int advance = raster_advance(g.font_);
        const int height = raster_line_height(g.font_);
        // A line may be a sixth taller than the cell: for a height of 16 up to 18 pixels pass, and
        // glyph_top_ becomes -1, so mask() cuts off the top row.
        if (advance <= g.cell_width_ && height <= g.cell_height_ + g.cell_height_ / 6) {
            g.glyph_top_ = (g.cell_height_ - height) / 2;
            g.glyph_left_ = (g.cell_width_ - advance) / 2;
            return g;
        }
        raster_close(g.font_);
        g.font_ = nullptr;
        g.pixels_ = 0;
    }
    return g;
}

GlyphFont GlyphFont::of_pixel_size(int pixels) {
    GlyphFont g;
    g.open(pixels);
    if (g.font_) {
        g.cell_width_ = std::max(1, raster_advance(g.font_));
        g.cell_height_ = std::max(1, raster_line_height(g.font_));
    } else {
        // Without a font the cell size is estimated from the pixel size: 16 gives 9 x 19.
        g.cell_width_ = std::max(1, pixels * 6 / 10);
        g.cell_height_ = std::max(1, pixels * 12 / 10);
    }
    return g;
}

// Fills the mask on first use and returns the stored one afterwards. It holds cell width times
// cell height values on every path, as draw relies on.
const std::vector<uint8_t>& GlyphFont::mask(unsigned char byte) {
    if (ready_[byte]) return masks_[byte];
    ready_[byte] = true;
    const int w = cell_width_, h = cell_height_;
    std::vector<uint8_t>& m = masks_[byte];
    if (glyph_drawn_from_shape(byte)) {
        m = shape_mask(byte, w, h);
        return m;
    }
    m.assign((size_t)w * h, 0);
    RasterGlyph glyph;
    // A null font also ends here, as raster_render refuses it. In a 10 x 16 cell the box spans
    // columns 2 to 7 and rows 4 to 11.
    if (!raster_render(font_, kCp437ToUnicode[byte], glyph)) {
        // No glyph to be had: a small hollow box marks the character.
        for (int x = w / 5; x < w - w / 5; ++x) {
            m[(size_t)(h / 4) * w + x] = 255;
            m[(size_t)(h - h / 4 - 1) * w + x] = 255;
        }
        for (int y = h / 4; y < h - h / 4; ++y) {
            m[(size_t)y * w + w / 5] = 255;
            m[(size_t)y * w + (w - w / 5 - 1)] = 255;
        }
        return m;
    }
    for (int y = 0; y < glyph.height; ++y) {
        const int cy = y + glyph_top_;
        if (cy < 0 || cy >= h) continue;
        for (int x = 0; x < glyph.width; ++x) {
            const int cx = x + glyph_left_;
            if (cx < 0 || cx >= w) continue;
            m[(size_t)cy * w + cx] = glyph.coverage[(size_t)y * glyph.width + x];
        }
    }
    return m;
}

// The background must be filled first, because partly covered edge pixels are mixed with what is
// already on the canvas.
void GlyphFont::draw(Canvas& canvas, int x, int y, unsigned char byte, Colour fg, Colour bg) {
    canvas.fill_rect(x, y, cell_width_, cell_height_, bg);
    const std::vector<uint8_t>& m = mask(byte);
    for (int yy = 0; yy < cell_height_; ++yy)
        for (int xx = 0; xx < cell_width_; ++xx) {
            const uint8_t cov = m[(size_t)yy * cell_width_ + xx];
            if (cov) canvas.blend(x + xx, y + yy, fg, cov);
        }
}

void glyph_fonts_shutdown() { raster_shutdown(); }

}  // namespace yarel_win
