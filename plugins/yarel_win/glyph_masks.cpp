/*
 * Turns a byte stream into plain text and back, telling a zero run from a hex pair by the first
 * character alone, since hex digits end at f and run letters begin at g.
 */
#include "glyph_masks.h"

namespace yarel_win {

std::string encode_glyph_masks(const std::vector<uint8_t>& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == 0) {
            // A run stops at 20 because z is the last letter: 45 zeros become "zzk", for 20, 20
            // and 5.
            size_t run = 1;
            while (run < 20 && i + run < bytes.size() && bytes[i + run] == 0) ++run;
            out += (char)('g' + run - 1);
            i += run;
        } else {
            out += kHex[bytes[i] >> 4];
            out += kHex[bytes[i] & 15];
            ++i;
        }
    }
    return out;
}

std::vector<uint8_t> decode_glyph_masks(const char* text) {
    std::vector<uint8_t> out;
    auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    for (const char* p = text; *p;) {
        if (*p >= 'g' && *p <= 'z') {
            out.insert(out.end(), (size_t)(*p - 'g' + 1), 0);
            ++p;
        } else {
            // A lone digit at the end has no partner and is dropped.
            if (!p[1]) break;
            out.push_back((uint8_t)(digit(p[0]) << 4 | digit(p[1])));
            p += 2;
        }
    }
    return out;
}

}  // namespace yarel_win
