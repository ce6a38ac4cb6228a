/*
 * Draws rectangles, discs, rings, lines and blended pixels in software, straight into one array of
 * colours stored row by row. The size comes from reset, which has to run before drawing can show
 * anything. Shapes may reach past the edges, since their loops are first cut to the canvas. Discs,
 * rings and thick lines share one rule: a pixel is painted when its centre, half a pixel in from
 * its corner, passes a distance test, so their ends and centres line up.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace yarel_win {

void Canvas::reset(int width, int height, Colour fill) {
    // Negative sizes become 0, which leaves an empty canvas. The product is taken in size_t so
    // that it can't overflow an int.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign((size_t)width_ * height_, fill);
}

Colour Canvas::pixel(int x, int y) const {
    // Outside the canvas the result is 0, which can't be told from a pixel that holds 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[(size_t)y * width_ + x];
}

void Canvas::clear(Colour c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Canvas::fill_rect(int x, int y, int w, int h, Colour c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    // The right and bottom edges are exclusive: x = -3 with w = 10 fills columns 0 to 6. A
    // negative size counts as 0.
    int x1 = std::min(width_, x + std::max(0, w)), y1 = std::min(height_, y + std::max(0, h));
    for (int yy = y0; yy < y1; ++yy) {
        uint32_t* row = &pixels_[(size_t)yy * width_];
        // A rectangle wholly to the left has x1 below x0 (x = -8, w = 5 gives 0 and -3); the max
        // makes that range empty instead of reversed.
        std::fill(row + x0, row + std::max(x0, x1), c);
    }
}

void Canvas::blend(int x, int y, Colour c, int coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    uint32_t& p = pixels_[(size_t)y * width_ + x];
    if (coverage >= 255) {
        p = c;
        return;
    }
    auto mix = [&](int shift) {
        int a = (int)((c >> shift) & 0xFF), b = (int)((p >> shift) & 0xFF);
        // Adding 127 rounds to nearest: 100 over 0 at coverage 50 gives 5127 / 255 = 20, where
        // plain division would give 19.
        return (uint32_t)((a * coverage + b * (255 - coverage) + 127) / 255) << shift;
    };
    // Only the low three bytes are mixed, so the top byte becomes 0, while full coverage stores c
    // whole.
    p = mix(16) | mix(8) | mix(0);
}

void Canvas::disc(int cx, int cy, int diameter, Colour c) {
    if (diameter <= 0) return;
    if (diameter == 1) {
        put(cx, cy, c);
        return;
    }
    // An odd diameter is centred in the middle of pixel cx, an even one on its left edge. At cx =
    // 10, diameter 3 covers columns 9 to 11 and diameter 4 covers 8 to 11.
    const double centre_x = cx + (diameter % 2 ? 0.5 : 0.0);
    const double centre_y = cy + (diameter % 2 ? 0.5 : 0.0);
    const double r = diameter / 2.0;
    const double r2 = r * r;
    const int y0 = std::max(0, (int)std::floor(centre_y - r)), y1 = std::min(height_ - 1, (int)std::ceil(centre_y + r));
    const int x0 = std::max(0, (int)std::floor(centre_x - r)), x1 = std::min(width_ - 1, (int)std::ceil(centre_x + r));
    for (int y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - centre_y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - centre_x;
            if (dx * dx + dy * dy <= r2) pixels_[(size_t)y * width_ + x] = c;
        }
    }
}

void Canvas::ring(int cx, int cy, int diameter, Colour c) {
    // At diameter 1 the inner radius would be -0.5; its square, 0.25, would reject the only pixel
    // and draw nothing.
    if (diameter <= 2) {
        disc(cx, cy, diameter, c);
        return;
    }
    const double centre_x = cx + (diameter % 2 ? 0.5 : 0.0);
    const double centre_y = cy + (diameter % 2 ? 0.5 : 0.0);
    const double r = diameter / 2.0;
    // The band is one pixel thick. For diameter 5 the limits are 6.25 and 2.25, so on the middle
    // row only the pixels 2 away from the centre pass.
    const double outer = r * r, inner = (r - 1) * (r - 1);
    const int y0 = std::max(0, (int)std::floor(centre_y - r)), y1 = std::min(height_ - 1, (int)std::ceil(centre_y + r));
    const int x0 = std::max(0, (int)std::floor(centre_x - r)), x1 = std::min(width_ - 1, (int)std::ceil(centre_x + r));
    for (int y = y0; y <= y1; ++y) {
        const double dy = y + 0.5 - centre_y;
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - centre_x;
            const double d = dx * dx + dy * dy;
            if (d <= outer && d > inner) pixels_[(size_t)y * width_ + x] = c;
        }
    }
}

void Canvas::line(int x1, int y1, int x2, int y2, int width, Colour c) {
    if (width <= 1) {
        // Plain Bresenham line, both end points included.
        long dx = std::labs((long)x2 - x1), dy = -std::labs((long)y2 - y1);
        int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        // dy is negative, so err weighs both directions in one sum. From (0,0) to (3,1) it starts
        // at 2 and the line visits (0,0), (1,0), (2,1) and (3,1).
        long err = dx + dy;
        int x = x1, y = y1;
        for (;;) {
            put(x, y, c);
            if (x == x2 && y == y2) break;
            // Both tests use the value from before either step, so one round can move diagonally.
            long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
        return;
    }
    // A segment without length would make len2 zero and the division below invalid.
    if (x1 == x2 && y1 == y2) {
        disc(x1, y1, width, c);
        return;
    }
    // Every pixel whose centre lies within width/2 of the segment: a thick
    // line with round ends, centred like a disc of the same diameter.
    const double o = width % 2 ? 0.5 : 0.0;
    const double ax = x1 + o, ay = y1 + o, bx = x2 + o, by = y2 + o;
    const double r = width / 2.0, r2 = r * r;
    const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
    const int left = std::max(0, (int)std::floor(std::min(ax, bx) - r));
    const int right = std::min(width_ - 1, (int)std::ceil(std::max(ax, bx) + r));
    const int top = std::max(0, (int)std::floor(std::min(ay, by) - r));
    const int bottom = std::min(height_ - 1, (int)std::ceil(std::max(ay, by) + r));
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5;
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5;
            // t is the nearest point's place along the segment, and clamping it to the ends rounds
            // them. From (10,5) to (20,5) at width 3, pixel (9,5) has t = -0.1, clamped to 0, and
            // lies 1 away, within 1.5; pixel (8,5) lies 2 away and is left out.
            double t = ((px - ax) * vx + (py - ay) * vy) / len2;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = ax + t * vx - px, qy = ay + t * vy - py;
            if (qx * qx + qy * qy <= r2) pixels_[(size_t)y * width_ + x] = c;
        }
    }
}

}  // namespace yarel_win
