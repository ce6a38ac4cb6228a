// The drawing surface of the window: a block of 0xRRGGBB pixels that every
// drawing command paints into, whatever shows it (a window, a frame file or
// nothing at all). Everything is clipped to the surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yarel_win {

using Colour = uint32_t;  // 0xRRGGBB

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Colour fill = 0) { reset(width, height, fill); }

    void reset(int width, int height, Colour fill = 0);
    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const uint32_t* pixels() const { return pixels_.data(); }
    Colour pixel(int x, int y) const;

    void clear(Colour c);
    void put(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[(size_t)y * width_ + x] = c;
    }
    void fill_rect(int x, int y, int w, int h, Colour c);
    // Mixes c into a pixel by coverage 0..255 (anti-aliased glyph edges).
    void blend(int x, int y, Colour c, int coverage);

    // A disc of the given diameter centred on (cx, cy): an odd diameter is
    // centred on the pixel, an even one on the corner below right of it, so
    // that every diameter gives exactly that many pixels across.
    void disc(int cx, int cy, int diameter, Colour c);
    // The outline of the same disc, one pixel thick.
    void ring(int cx, int cy, int diameter, Colour c);
    // A line of the given width with round ends; a line of zero length is a
    // dot of that diameter. Width 1 (or less) is a plain one-pixel line.
    void line(int x1, int y1, int x2, int y2, int width, Colour c);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace yarel_win
