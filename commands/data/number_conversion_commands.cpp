// The number conversion commands over the digit routines of
// support/numbers.h. 64-bit values are written with the fixed-width macros,
// 32-bit ones from int32_t/uint32_t, as the 32-bit program writes them.
#include "commands/data/number_conversion_commands.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace {

// A number word of inttooct, inttobin and inttohex: 0x/&h, 0b/&b and 0o
// (lower case only) prefixes, else decimal. Prefixed values are 32 bits,
// sign-extended.
int64_t read_radix_word(const char* w) {
    // A prefixed word goes through 32 bits on its way to int64_t, so a low half of 0xFFFFFFFF
    // comes back as -1 and inttobin then sees 64 one bits.
    switch (prefix_of_number(w)) {
        case number_prefix::hex: return hex_to_int32(w);
        case number_prefix::binary: return static_cast<int32_t>(static_cast<uint32_t>(binary_to_int64(w)));
        case number_prefix::octal:
            // A word classed as octal whose second character is not a lower case o leaves the
            // switch and is read as decimal below.
            if (w[1] == 'o') return static_cast<int32_t>(static_cast<uint32_t>(octal_to_int64(w)));
            break;
        default: break;
    }
    return kit::read_atoi64(w);
}

int yarelCommandIpToLong(yarelInterp* interp, int, char** argv, void*) {
    // The number is written unsigned, so an address with its top bit set does not come out
    // negative.
    kit::set_result_uint(interp, parse_ipv4(argv[1]));
    return YAREL_OK;
}

int yarelCommandLongToIp(yarelInterp* interp, int, char** argv, void*) {
    // The cast takes the signed number as its 32-bit pattern: -1 stands for 4294967295.
    kit::set_result(interp, format_ipv4_static(static_cast<uint32_t>(kit::read_atol(argv[1]))));
    return YAREL_OK;
}

int yarelCommandInttooct(yarelInterp* interp, int, char** argv, void*) {
    kit::take_result(interp, int64_to_octal_string(read_radix_word(argv[1]), 1));
    return YAREL_OK;
}

int yarelCommandInttobin(yarelInterp* interp, int argc, char** argv, void*) {
    bool full = kit::has_word(argc, argv, 2, "-full");
    bool noprefix = kit::has_word(argc, argv, 2, "-noprefix");
    // Room for 64 digits and the terminator.
    char bits[65];
    int64_to_binary_string(read_radix_word(argv[1]), bits, 64);
    const char* digits = bits;
    // Leading zeros are skipped, but the test of digits[1] keeps the last digit: 5 gives 0b101 and
    // 0 gives 0b0. A negative number starts with a one bit, so it keeps all 64 digits even without
    // -full.
    if (!full)
        while (*digits == '0' && digits[1]) ++digits;
    kit::set_result(interp, std::string(noprefix ? "" : "0b") + digits);
    return YAREL_OK;
}

int yarelCommandBintoint(yarelInterp* interp, int, char** argv, void*) {
    const char* w = argv[1];
    // The second character is looked at only after a leading 0, so an empty word is not read past
    // its terminator.
    if (w[0] == '0' && to_lower_ascii(w[1]) == 'b') w += 2;
    // Written unsigned, so a value with bit 63 set shows as a large positive number; octtoint
    // writes its value signed.
    kit::set_result_uint(interp, static_cast<uint64_t>(binary_to_int64(w)));
    return YAREL_OK;
}

int yarelCommandOcttoint(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_int(interp, octal_to_int64(argv[1]));
    return YAREL_OK;
}

int yarelCommandInttohex(yarelInterp* interp, int argc, char** argv, void*) {
    // The number word itself is compared with the options too.
    bool noprefix = kit::has_word(argc, argv, 1, "-noprefix");
    bool full = kit::has_word(argc, argv, 1, "-full");
    // The unsigned copy makes a negative number print as its two's complement digits: -1 gives
    // sixteen f digits with or without -full.
    uint64_t v = static_cast<uint64_t>(read_radix_word(argv[1]));
    char text[24];
    // The full form pads with zeros to sixteen digits, so 255 gives 0x00000000000000ff instead of
    // 0xff. The longest text is 18 characters and its terminator, which fits the buffer.
    if (full) snprintf(text, sizeof text, noprefix ? "%16.16" PRIx64 : "0x%16.16" PRIx64, v);
    else snprintf(text, sizeof text, noprefix ? "%" PRIx64 : "0x%" PRIx64, v);
    kit::set_result(interp, text);
    return YAREL_OK;
}

int yarelCommandHextoint(yarelInterp* interp, int, char** argv, void*) {
    int64_t v = hex_to_int64(argv[1]);
    // A negative value is replaced by 0, so the answer is never below zero.
    kit::set_result_int(interp, v < 0 ? 0 : v);
    return YAREL_OK;
}

// The base word of convbase and baseconv; false after the report.
bool read_base(yarelInterp* interp, char** argv, int16_t* base) {
    int32_t b = kit::read_atoi(argv[2]);
    // The range is checked before the value is narrowed to 16 bits; afterwards 65546 would pass as
    // 10.
    if (b < 2 || b > 16) {
        kit::command_error(interp, "%s: Base 2 to 16 only allowed", argv[0]);
        return false;
    }
    *base = static_cast<int16_t>(b);
    return true;
}

int yarelCommandConvbase(yarelInterp* interp, int, char** argv, void*) {
    int16_t base;
    // The base is set only when read_base succeeds, and the error is already reported, so the
    // callers just return.
    if (!read_base(interp, argv, &base)) return YAREL_ERROR;
    kit::set_result_int(interp, base_string_to_int64(argv[1], base));
    return YAREL_OK;
}

int yarelCommandBaseconv(yarelInterp* interp, int argc, char** argv, void*) {
    int16_t base;
    if (!read_base(interp, argv, &base)) return YAREL_ERROR;
    // A negative number goes in as its unsigned 64-bit pattern, so -1 is converted as
    // 18446744073709551615. The digits come back in a heap text that this function must free or
    // hand on.
    char* digits = int64_to_base_string(static_cast<uint64_t>(kit::read_atoi64(argv[1])), base, 0);
    if (!digits || !*digits) {
        free(digits);
        return YAREL_ERROR;
    }
    // Letters are lowered in place unless -ucase is given, before the text is handed over.
    if (!kit::has_word(argc, argv, 2, "-ucase"))
        for (char* p = digits; *p; ++p) *p = to_lower_ascii(*p);
    // The result takes over the buffer, so it is not freed here as it is on the failing path.
    kit::take_result(interp, digits);
    return YAREL_OK;
}

int yarelCommandTohex(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text = argv[1];
    int32_t size = static_cast<int32_t>(strlen(text));
    int32_t length = size;
    if (argc > 2) {
        length = kit::read_atol(argv[2]);
        if (length < 0) length = 0;
        // A length beyond the text is cut to its size, so the dump never reads past the
        // terminator.
        if (length > size) length = size;
    }
    // Nothing to dump: the command succeeds without setting a result.
    if (length == 0) return YAREL_OK;
    // Each byte takes two digits, and one more place is kept for a terminator: 2 bytes need 5
    // places, and the resize below leaves the 4 digits.
    std::string hex(static_cast<size_t>(length) * 2 + 1, '\0');
    bytes_to_hex(reinterpret_cast<const unsigned char*>(text), length, hex.data(), length);
    hex.resize(static_cast<size_t>(length) * 2);
    kit::set_result(interp, hex);
    return YAREL_OK;
}

int yarelCommandFromhex(yarelInterp* interp, int, char** argv, void*) {
    const char* hex = argv[1];
    if (hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex += 2;
    size_t n = strlen(hex);
    // Less than one full pair after the prefix is an error without a message.
    if (n < 2) return YAREL_ERROR;
    std::string bytes;
    // Only whole pairs are read, so an odd last digit is dropped: 414 gives the single byte 41.
    for (size_t i = 0; i + 1 < n; i += 2) {
        unsigned char b = hex_pair_value(hex[i], hex[i + 1]);
        if (b == 0) break;  // the text ends at its first zero byte
        bytes += static_cast<char>(b);
    }
    kit::set_result(interp, bytes);
    return YAREL_OK;
}

int yarelCommandBit(yarelInterp* interp, int argc, char** argv, void*) {
    const char* w = argv[2];
    int64_t v;
    // Unlike read_radix_word, this keeps prefixed values at 64 bits. The number is read before the
    // operation word is checked, so an unknown number is reported even when that word is wrong
    // too.
    switch (prefix_of_number(w)) {
        case number_prefix::hex: v = hex_to_int64(w); break;
        case number_prefix::binary: v = binary_to_int64(w); break;
        case number_prefix::octal: v = octal_to_int64(w + 2); break;
        case number_prefix::unknown: return kit::command_error(interp, "%s: Unknown type %s", argv[0], w);
        default: v = kit::read_atoi64(w); break;
    }
    int width = 64;
    // The last width word counts.
    for (int i = 3; i < argc; ++i) {
        // Words that name no width are ignored, and without a width word all 64 bits are reversed.
        if (strcmp(argv[i], "-8") == 0) width = 8;
        else if (strcmp(argv[i], "-16") == 0) width = 16;
        else if (strcmp(argv[i], "-32") == 0) width = 32;
        else if (strcmp(argv[i], "-64") == 0) width = 64;
    }
    if (strcmp(argv[1], "invert") != 0) return YAREL_ERROR;
    uint64_t u = static_cast<uint64_t>(v);
    // The casts drop the bits above the width, and the rest are mirrored within it: 1 gives 128
    // with -8 and 2147483648 with -32.
    uint64_t r = width == 8    ? reverse_bits8(static_cast<uint8_t>(u))
                 : width == 16 ? reverse_bits16(static_cast<uint16_t>(u))
                 : width == 32 ? reverse_bits32(static_cast<uint32_t>(u))
                               : reverse_bits64(u);
    kit::set_result_uint(interp, r);
    return YAREL_OK;
}

// "mkn text" packs a numeric text, "cvn text" unpacks one. Which of the two
// goes by the word typed, so an alias under another name is an error.
int pack_unpack(yarelInterp* interp, char** argv) {
    if (strcmp(argv[0], "mkn") == 0) {
        kit::take_result(interp, pack_numeric_string(argv[1], 0));
    } else if (strcmp(argv[0], "cvn") == 0) {
        // Unpacking is given the length of the word up to its first NUL.
        kit::take_result(interp, unpack_numeric_string(argv[1], static_cast<int>(strlen(argv[1]))));
    } else {
        return kit::command_error(interp, "Error in: %s %s", argv[0], argv[1]);
    }
    return YAREL_OK;
}

int yarelCommandMkn(yarelInterp* interp, int, char** argv, void*) { return pack_unpack(interp, argv); }
int yarelCommandCvn(yarelInterp* interp, int, char** argv, void*) { return pack_unpack(interp, argv); }

}  // namespace

// The numbers are the least and greatest word counts, command name included, with -1 for no upper
// limit. The handlers read argv[1], and argv[2] where the least is 3, without checking argc, so
// these minimums must stay in step with them. The null entry ends the table.
const yarelCommandSpec yarelNumberConversionCommands[] = {
    {"baseconv", yarelCommandBaseconv, 3, -1},
    {"bintoint", yarelCommandBintoint, 2, 2},
    {"bit", yarelCommandBit, 3, -1},
    {"convbase", yarelCommandConvbase, 3, 3},
    {"cvn", yarelCommandCvn, 2, -1},
    {"fromhex", yarelCommandFromhex, 2, 2},
    {"hextoint", yarelCommandHextoint, 2, -1},
    {"inttobin", yarelCommandInttobin, 2, -1},
    {"inttohex", yarelCommandInttohex, 2, -1},
    {"inttooct", yarelCommandInttooct, 2, 2},
    {"ip_to_long", yarelCommandIpToLong, 2, -1},
    {"long_to_ip", yarelCommandLongToIp, 2, -1},
    {"mkn", yarelCommandMkn, 2, -1},
    {"octtoint", yarelCommandOcttoint, 2, 2},
    {"tohex", yarelCommandTohex, 2, -1},
    {nullptr, nullptr},
};
