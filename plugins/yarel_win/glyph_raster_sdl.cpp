/*
 * Renders characters through SDL_ttf and hands its fonts out as opaque RasterFont pointers. The
 * library starts with the first raster_open, and the count of open fonts in the plug-in record
 * keeps raster_shutdown from stopping it while one is still in use. A later raster_open starts it
 * again.
 */
#include "glyph_raster.h"

#include "plugin_state.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace yarel_win {

namespace {

TtfEngineState& engine = plugin.ttf;

// SDL_ttf counts its TTF_Init calls, so the flag keeps them to one, matched by the single TTF_Quit
// in raster_shutdown.
bool start_ttf() {
    if (engine.started) return true;
    if (TTF_Init() != 0) return false;
    engine.started = true;
    return true;
}

TTF_Font* ttf(RasterFont* font) { return reinterpret_cast<TTF_Font*>(font); }

// The font file the glyphs come from (YAREL_WIN_FONT or DejaVu Sans Mono).
std::string glyph_font_path() {
    const char* p = getenv("YAREL_WIN_FONT");
    if (p && *p) return p;
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
}

}  // namespace

RasterFont* raster_open(int pixels) {
    if (!start_ttf()) return nullptr;
    TTF_Font* f = TTF_OpenFont(glyph_font_path().c_str(), std::max(1, pixels));
    if (!f) return nullptr;
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    ++engine.open_fonts;
    return reinterpret_cast<RasterFont*>(f);
}

void raster_close(RasterFont* font) {
    if (!font) return;
    TTF_CloseFont(ttf(font));
    --engine.open_fonts;
}

int raster_advance(RasterFont* font) {
    int advance = 0;
    TTF_GlyphMetrics32(ttf(font), 'M', nullptr, nullptr, nullptr, nullptr, &advance);
    return advance;
}

int raster_line_height(RasterFont* font) { return TTF_FontHeight(ttf(font)); }

bool raster_render(RasterFont* font, uint16_t code, RasterGlyph& out) {
    out = RasterGlyph();
    if (!font || !TTF_GlyphIsProvided32(ttf(font), code)) return false;
    SDL_Color white = {255, 255, 255, 255};
    // Blended rendering puts the coverage into the alpha channel, so the white itself never
    // reaches the mask.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(ttf(font), code, white);
    if (!s) return false;
    // The fixed format places alpha in the top byte of every 32-bit pixel, where the shift by 24
    // below expects it.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return false;
    SDL_LockSurface(argb);
    out.width = argb->w;
    out.height = argb->h;
    out.coverage.resize((size_t)argb->w * argb->h);
    for (int y = 0; y < argb->h; ++y) {
        // Rows lie pitch bytes apart, which may be more than four times the width, so the step is
        // counted in bytes.
        const uint32_t* row = (const uint32_t*)((const uint8_t*)argb->pixels + (size_t)y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) out.coverage[(size_t)y * argb->w + x] = (uint8_t)(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

void raster_shutdown() {
    if (engine.started && engine.open_fonts == 0) {
        TTF_Quit();
        engine.started = false;
    }
}

}  // namespace yarel_win
