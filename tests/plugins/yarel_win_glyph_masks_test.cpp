// The glyph masks built into the Windows plug-in (glyph_masks.inc) are the
// ones the SDL font engine of this build renders, so both plug-ins draw the
// same pixels: the masks rendered afresh must equal the file, byte for
// byte. After a change of font, cell size or label sizes, the target
// yarel_win_glyphs writes the file again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/yarel_win/glyph_masks.h"

namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(YarelWinGlyphMasks, BuiltInMasksAreWhatTheFontEngineRenders) {
    const fs::path tool = fs::path(YAREL_BINARY_DIR) / "tests" / "yarel_win_bake_glyphs";
    if (!fs::exists(tool)) GTEST_SKIP() << "the plug-in is not built here (no SDL2_ttf)";
    if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"))
        GTEST_SKIP() << "DejaVu Sans Mono (fonts-dejavu-core) is not installed";
    const fs::path dir = fs::path(YAREL_BINARY_DIR) / "tests" / "yarel_win_glyph_masks_test";
    fs::create_directories(dir);
    const fs::path fresh = dir / "glyph_masks.inc";
    fs::remove(fresh);
    const std::string cmd = "env -u YAREL_WIN_FONT '" + tool.string() + "' '" + fresh.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string built_in = read_text(fs::path(YAREL_SOURCE_DIR) / "plugins" / "yarel_win" / "glyph_masks.inc");
    ASSERT_FALSE(built_in.empty());
    EXPECT_TRUE(read_text(fresh) == built_in)
        << "plugins/yarel_win/glyph_masks.inc is out of date: cmake --build build --target yarel_win_glyphs";
}

// The text form of the masks: runs of zero bytes become letters, the rest
// hexadecimal pairs, and decoding gives the bytes back.
TEST(YarelWinGlyphMasks, TextFormRoundTrips) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{0}, "g"},
        {{0xFF, 0x10, 0x01}, "ff1001"},
        {std::vector<uint8_t>(20, 0), "z"},
        {std::vector<uint8_t>(21, 0), "zg"},
        {{0x80, 0, 0, 0, 0x7F}, "80i7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(yarel_win::encode_glyph_masks(c.bytes), c.text);
        EXPECT_EQ(yarel_win::decode_glyph_masks(c.text), c.bytes) << c.text;
    }
    // A cut-off pair at the end is dropped, not read past.
    EXPECT_EQ(yarel_win::decode_glyph_masks("ab1"), std::vector<uint8_t>({0xAB}));
}

}  // namespace
