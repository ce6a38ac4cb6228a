/*
 * Moves raw bytes between script words, variables, files and memory addresses, and writes numbers
 * or text through pointers. For `binary`, dispatch picks a handler; those that fill a variable
 * build the complete bytes in a local buffer first and then hand them to store, because a C string
 * would end at the first zero byte. `setb` works in stages: it settles which address the pointer
 * or member holds, reads the value, derives a byte count, has the range checked, and only then
 * writes. C++ exceptions from either command are caught at its entry point and turned into
 * YAREL_ERROR.
 */
#include "commands/data/binary_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/data/memory_registry.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/digests.h"
#include "support/numbers.h"
#include "support/paths_files.h"
#include "support/stack.h"
#include "support/strings.h"

namespace {


// Upper case letters in s match because each is lowered first, so digits must be given in lower
// case. An empty s gives true, which is how a lone "0" passes as an octal literal in
// yarelParseRadixLiteral.
bool all_of(const char* s, const char* digits) {
    for (; *s; ++s)
        if (!strchr(digits, to_lower_ascii(*s))) return false;
    return true;
}

// The bytes of a number, lowest first.
void little_endian(uint64_t v, unsigned char out[8]) {
    // 0x1234 becomes 0x34, 0x12 and six zero bytes. Taking only the first bytes of out therefore
    // cuts the number to a narrower width without any further conversion.
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Replaces a variable's value by bytes; false when memory runs out.
bool store(yarelVar* v, const void* bytes, size_t n) { return yarelStoreValueBytes(v, bytes, n); }

// ---- binary ----

int failed_to_encode(yarelInterp* interp, char** argv) {
    kit::set_result(interp, "0");
    return kit::command_error(interp, "%s %s: Failed to encode", argv[0], argv[1]);
}

int exception_in(yarelInterp* interp, char** argv) {
    return kit::command_error(interp, "Exception in %s %s %s", argv[0], argv[1], argv[2]);
}

// The variable named by word 3, made with an empty value when missing; it
// must be plain. Null (reported) otherwise.
yarelVar* simple_variable(yarelInterp* interp, char** argv, int* status) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) {
        if (set_var(interp, argv[2], "", -1) != 0 || !(v = yarelGetVar(interp, argv[2], -1))) {
            *status = kit::command_error(interp, "%s %s: Can't create new variable '%s'", argv[0], argv[1], argv[2]);
            return nullptr;
        }
    }
    // Tested for found and freshly made variables alike, since callers go on to replace or measure
    // the value as plain bytes.
    if (v->type != YAREL_VAR_AUTO) {
        *status = kit::command_error(interp, "%s %s: Requires a simple variable, Found %i (%s)", argv[0], argv[1],
                                     static_cast<int>(v->type), yarelTypeName(v->type));
        return nullptr;
    }
    return v;
}

// Without -var the word itself is encoded, up to its terminator. With -var the byte count of the
// variable is used, so zero bytes inside the value are encoded too; a variable with a size below 1
// is refused, and `binary update` is what gives one of size 0 its count.
int binaryToHex(yarelInterp* interp, int argc, char** argv) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(argv[2]);
    size_t n = strlen(argv[2]);
    if (argc > 3 && strcmp(argv[3], "-var") == 0) {
        yarelVar* v = yarelGetVar(interp, argv[2], -1);
        if (!v) return kit::command_error(interp, "%s %s: Variable '%s' not found", argv[0], argv[1], argv[2]);
        if (v->type != YAREL_VAR_AUTO || !v->val || v->size < 1)
            return kit::command_error(interp, "%s %s: Failed to encode", argv[0], argv[1]);
        data = reinterpret_cast<const unsigned char*>(v->val);
        n = yarelValueBytes(v);
    }
    Buffer out;
    // Two digits and the terminator. This is enough only because data is unsigned: a signed 0x80
    // would widen to a negative int and print as eight digits.
    char piece[3];
    for (size_t i = 0; i < n; ++i) {
        snprintf(piece, sizeof piece, "%2.2x", data[i]);
        out.addstr(piece);
    }
    kit::take_result(interp, out.detach());
    return YAREL_OK;
}

int binaryFromHex(yarelInterp* interp, int, char** argv) {
    const char* hex = argv[2];
    const size_t len = strlen(hex);
    // Two digits make one byte, so "0aff" gives the two bytes 0x0a and 0xff. An empty or odd text
    // is refused before the target variable is touched.
    if (len < 2 || len % 2 != 0) return failed_to_encode(interp, argv);
    if (set_var(interp, argv[3], "", -1) != 0) return failed_to_encode(interp, argv);
    yarelVar* v = yarelGetVar(interp, argv[3], -1);
    if (!v) return failed_to_encode(interp, argv);
    std::vector<unsigned char> bytes(len / 2);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(parse_hex_byte(hex + 2 * i, nullptr));
    if (!store(v, bytes.data(), bytes.size())) return failed_to_encode(interp, argv);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int binaryUpdate(yarelInterp* interp, int, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) {
        kit::set_result(interp, "0");
        return kit::command_error(interp, "%s %s: Variable '%s' not found", argv[0], argv[1], argv[2]);
    }
    if (!v->val || v->type != YAREL_VAR_AUTO) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    // A count already present is kept, since measuring again would cut a value with zero bytes
    // inside at the first of them. The bound keeps the length within the 32-bit size field.
    if (v->size == 0) v->size = static_cast<int32_t>(strnlen(v->val, INT32_MAX));
    kit::set_result(interp, "1");
    return YAREL_OK;
}

// The bytes of the text of binary set: \xHH one byte (one or two hex
// digits), \\ one backslash, any other backslash pair dropped, a \x without
// two more characters the end.
std::string decode_escapes(const char* text) {
    std::string out;
    const size_t len = strlen(text);
    for (size_t i = 0; i < len;) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        // At the last character this reads the terminator, which is still inside the text.
        const char next = text[i + 1];
        if (next == 'x' || next == 'X') {
            // For "ab\x4" only one character follows the x, so decoding stops and the result is
            // "ab".
            if (len - (i + 2) < 2) break;
            int used = 0;
            out += static_cast<char>(parse_hex_byte(text + i + 2, &used));
            // Moves past the backslash, the x and as many digits as were used, so a character
            // after a single digit is kept as ordinary text.
            i += 2 + static_cast<size_t>(used);
        } else if (next == '\\') {
            out += '\\';
            i += 2;
        } else {
            i += next ? 2 : 1;
        }
    }
    return out;
}

int binarySet(yarelInterp* interp, int argc, char** argv) {
    int status = YAREL_OK;
    yarelVar* v = simple_variable(interp, argv, &status);
    if (!v) return status;
    if (argc < 4) return yarelArityError(interp, argc, argv);
    int32_t limit = 0;
    // The first -length with a word after it counts.
    for (int i = 4; i + 1 < argc; ++i)
        if (strcmp(argv[i], "-length") == 0) {
            limit = kit::read_atol(argv[i + 1]);
            if (limit < 0) limit = 0;
            break;
        }
    std::string bytes = decode_escapes(argv[3]);
    // The limit counts decoded bytes, not characters as typed: \x41\x42 with -length 1 stores one
    // byte. It only shortens; a limit of 0 or one beyond the end changes nothing.
    if (limit > 0 && static_cast<size_t>(limit) < bytes.size()) bytes.resize(static_cast<size_t>(limit));
    if (!store(v, bytes.data(), bytes.size())) return exception_in(interp, argv);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int binaryLength(yarelInterp* interp, int, char** argv) {
    // A word that names no variable is measured as text. The lookup comes first because
    // simple_variable would otherwise create a variable of that name; past this point it only adds
    // the type check.
    if (!yarelGetVar(interp, argv[2], -1)) {
        kit::set_result_int(interp, static_cast<int64_t>(strlen(argv[2])));
        return YAREL_OK;
    }
    int status = YAREL_OK;
    yarelVar* v = simple_variable(interp, argv, &status);
    if (!v) return status;
    if (!v->val) return exception_in(interp, argv);
    kit::set_result_int(interp, static_cast<int64_t>(yarelValueBytes(v)));
    return YAREL_OK;
}

int binaryMemcpy(yarelInterp* interp, int, char** argv) {
    int status = YAREL_OK;
    yarelVar* v = simple_variable(interp, argv, &status);
    if (!v) return status;
    const uint64_t address = static_cast<uint64_t>(kit::read_atoi64(argv[3]));
    int32_t length = kit::read_atol(argv[4]);
    if (length < 0) length = 0;
    if (length <= 0 || address == 0) return exception_in(interp, argv);
    // The address comes from script text, so the whole range has to be accepted for reading before
    // memcpy touches it.
    if (!yarelFindMemory(interp, address, static_cast<size_t>(length), MemoryAccess::read)) {
        yarelReportException("yarelCommandBinary", argv[0]);
        return YAREL_ERROR;
    }
    // Copied first: the source may be the variable's own value.
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    memcpy(bytes.data(), reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), bytes.size());
    if (!store(v, bytes.data(), bytes.size())) return exception_in(interp, argv);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int binaryReadFile(yarelInterp* interp, int, char** argv) {
    const int64_t size = file_size_by_seek(argv[2]);
    // An empty file is an error here, and the upper bound keeps the byte count within the 32-bit
    // size field.
    if (size <= 0 || size > INT32_MAX) return kit::command_error(interp, "%s %s: Unexpected error", argv[0], argv[1]);
    if (set_var(interp, argv[3], "", -1) != 0)
        return kit::command_error(interp, "%s %s: Can't create new variable '%s'", argv[0], argv[1], argv[3]);
    yarelVar* v = yarelGetVar(interp, argv[3], -1);
    // Opened after the target was emptied, so a file that cannot be opened leaves the variable
    // with an empty value.
    FILE* f = open_file_with_retries(argv[2], "rb", 0);
    if (!v || !f) {
        if (f) fclose(f);
        return kit::command_error(interp, "%s %s: Unexpected error", argv[0], argv[1]);
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    const size_t got = fread(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    // Only what was read counts, should the file have shrunk meanwhile.
    if (got > 0 && !store(v, bytes.data(), got))
        return kit::command_error(interp, "%s %s: Unexpected error", argv[0], argv[1]);
    kit::set_result(interp, "1");
    return YAREL_OK;
}

int binaryBase64(yarelInterp* interp, int argc, char** argv) {
    std::string data = argv[2];
    if (argc > 3 && strcmp(argv[3], "-var") == 0) {
        yarelVar* v = yarelGetVar(interp, argv[2], -1);
        if (!v) return kit::command_error(interp, "%s %s: Variable '%s' not found", argv[0], argv[1], argv[2]);
        if (v->type != YAREL_VAR_AUTO || !v->val)
            return kit::command_error(interp, "%s %s: Invalid variable '%s'", argv[0], argv[1], argv[2]);
        // A size below 1 gives empty data, which ends below with an empty result in either
        // direction.
        data.assign(v->val, v->size < 1 ? 0 : yarelValueBytes(v));
    }
    bool decode = false;
    const char* target = nullptr;
    // The first -encode or -decode with a word after it counts.
    for (int i = 3; i + 1 < argc; ++i)
        if (strcmp(argv[i], "-encode") == 0 || strcmp(argv[i], "-decode") == 0) {
            // The second character tells -decode from -encode. As the loop demands a following
            // word, decode being true implies that target is set; a trailing -decode is ignored
            // and the data is encoded.
            decode = argv[i][1] == 'd';
            target = argv[i + 1];
            break;
        }
    if (data.empty()) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    if (decode) {
        char* bytes = nullptr;
        const int n = DecodeString64(data.c_str(), &bytes);
        yarelVar* v = nullptr;
        // Each step relies on the one before it, and the chain stops at the first failure. The
        // decoded block is freed afterwards on both outcomes.
        const bool ok = n > 0 && bytes && set_var(interp, target, "", -1) == 0 &&
                        (v = yarelGetVar(interp, target, -1)) != nullptr && store(v, bytes, static_cast<size_t>(n));
        free(bytes);
        if (!ok) {
            kit::set_result(interp, "0");
            return kit::command_error(interp, "%s %s: Failed to decode", argv[0], argv[1]);
        }
        kit::set_result(interp, "1");
        return YAREL_OK;
    }
    char* code = nullptr;
    EncodeString64(reinterpret_cast<const unsigned char*>(data.data()), &code, static_cast<int>(data.size()), 0, 0);
    if (!code || !*code) {
        free(code);
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    if (!target) {
        // The result takes over the block, so this path must not free it, unlike the others.
        kit::take_result(interp, code);
        return YAREL_OK;
    }
    yarelVar* v = nullptr;
    const bool ok = set_var(interp, target, code, -1) == 0 && (v = yarelGetVar(interp, target, -1)) != nullptr;
    // Gives the target its byte count, so that -var in tohex and base64 accepts it.
    if (ok) v->size = static_cast<int32_t>(strlen(code));
    free(code);
    if (ok) kit::set_result(interp, "1");
    return YAREL_OK;
}

// Goes through simple_variable first, so a variable of another type is reported as such, and a
// missing one is created before the general message.
int binaryUnknown(yarelInterp* interp, int, char** argv) {
    int status = YAREL_OK;
    if (!simple_variable(interp, argv, &status)) return status;
    return exception_in(interp, argv);
}

// The number is the least count of words a handler needs; those with one index argv up to it
// without checking. The others can count on argv[2] through the minimum of 3 in
// yarelBinaryCommands.
const kit::Subcommand binarySubcommands[] = {
    {"tohex", binaryToHex},
    {"fromhex", binaryFromHex, 4},
    {"update", binaryUpdate},
    {"set", binarySet},
    {"length", binaryLength},
    {"memcpy", binaryMemcpy, 5},
    {"readfile", binaryReadFile, 4},
    {"base64", binaryBase64},
};

int yarelCommandBinary(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    try {
        return kit::dispatch(interp, argc, argv, binarySubcommands, binaryUnknown, true);
    } catch (...) {
        yarelReportException("yarelCommandBinary", argv[0]);
        return YAREL_ERROR;
    }
}

}  // namespace

// The order of the tests matters: prefixed forms come first, then a leading zero, then decimal, or
// "010" would be taken for ten. "089" fails the octal test on its digits and goes on to the
// decimal one. A kind of NONE leaves value and width at 0, and either output pointer may be null.
int yarelParseRadixLiteral(const char* text, int64_t* value, int* natural_width) {
    int64_t v = 0;
    int width = 0;
    int kind = YAREL_RADIX_NONE;
    const size_t len = text ? strlen(text) : 0;
    if (len > 0) {
        const char a = text[0], b = to_lower_ascii(text[1]);
        if (len > 2 && ((a == '0' && b == 'x') || (a == '&' && b == 'h')) && all_of(text + 2, "0123456789abcdef")) {
            kind = YAREL_RADIX_HEX;
            v = hex_to_int64(text);
            // Two hex digits fill a byte: "0x1234" has four, so its width is 2. A single digit
            // names no width and gives 0.
            width = len - 2 > 1 ? static_cast<int>((len - 2) / 2) : 0;
        } else if (len > 2 && (a == '0' || a == '&') && b == 'b' && all_of(text + 2, "01")) {
            kind = YAREL_RADIX_BINARY;
            v = binary_to_int64(text);
            // Eight digits fill a byte, so sixteen give 2 and fewer than eight give 0.
            width = len - 2 > 7 ? static_cast<int>((len - 2) / 8) : 0;
        } else if (len > 2 && a == '0' && b == 'o' && all_of(text + 2, "01234567")) {
            kind = YAREL_RADIX_OCTAL;
            v = octal_to_int64(text);
            // An octal digit carries three bits: "0o377" has 3 digits, and 9 / 8 gives 1 byte.
            width = len - 2 > 2 ? static_cast<int>(3 * (len - 2) / 8) : 0;
        } else if (a == '0' && all_of(text + 1, "01234567")) {
            kind = YAREL_RADIX_OCTAL0;
            v = octal_to_int64(text);
            width = len - 1 > 2 ? static_cast<int>(3 * (len - 1) / 8) : 0;
        } else if (is_number_chars(text)) {
            kind = YAREL_RADIX_DECIMAL;
            v = kit::read_atoi64(text);
        }
    }
    if (value) *value = v;
    if (natural_width) *natural_width = width;
    return kind;
}

int yarelCommandSetb(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // Checked here as well as in the command table because `struct setb` calls this function
    // directly.
    if (argc < 3) return yarelArityError(interp, argc, argv);
    try {
        int width = 4;
        if (argc > 3) {
            width = kit::read_atol(argv[3]);
            if (width < 1) width = 1;
        }
        yarelVar* p = yarelGetVar(interp, argv[1], -1);
        if (!p) {
            if (set_var(interp, argv[1], "", -1) != 0 || !(p = yarelGetVar(interp, argv[1], -1)))
                return kit::command_error(interp, "%s: Can't create new pointer variable '%s'", argv[0], argv[1]);
            // A new pointer holds no address yet. The call can succeed only when word 2 names a
            // variable whose address is stored below; with a literal it ends in the dereference
            // error.
            p->is_pointer = 1;
        } else if (p->is_constant) {
            return kit::command_error(interp, "%s: Can't set value to const '%s'", argv[0], argv[1]);
        } else if (!p->is_pointer) {
            return kit::command_error(interp, "%s: Lvalue argument '%s' is not a pointer or member", argv[0], argv[1]);
        }
        const bool member = p->type == YAREL_VAR_FIELD;

        // Word 3 names a variable (and -value is not given): a member takes
        // that variable's value as the literal; a plain pointer comes to
        // point at the variable's value storage, and the value read as a
        // plain decimal number is written there in the given width, never
        // wider than the bytes the storage holds.
        std::string value = argv[2];
        bool into_storage = false;
        yarelVar* source = yarelGetVar(interp, argv[2], -1);
        if (source && source != p && !kit::has_word(argc, argv, 3, "-value")) {
            value = source->val ? source->val : "";
            if (!member) {
                // Kept as decimal text, the form in which the address is read back from p->val
                // further down.
                std::string address = kit::int_text(static_cast<int64_t>(reinterpret_cast<uintptr_t>(source->val)));
                if (!yarelStoreValueBytes(p, address.data(), address.size())) return YAREL_ERROR;
                // Set after the address text is stored, so that size counts the bytes of the
                // target and not the digits of the address.
                p->size = static_cast<int32_t>(yarelValueBytes(source));
                into_storage = true;
            }
        }

        int64_t number = 0;
        int natural = 0;
        int kind = YAREL_RADIX_DECIMAL;
        if (into_storage) {
            number = kit::read_atoi64(value.c_str());
        } else {
            kind = yarelParseRadixLiteral(value.c_str(), &number, &natural);
            // The literal's own width wins unless a smaller one was asked for: "0x1234" with the
            // default of 4 writes 2 bytes, with a width of 1 only 0x34. Decimal literals have a
            // natural width of 0, which from here on stands for the size of the target.
            if (kind != YAREL_RADIX_NONE && width >= natural) width = natural;
        }
        const int32_t size = p->size > 0 ? p->size : 0;
        // A member is never written past its own size. Decimal 500 for a two-byte member arrives
        // with width 0, becomes 2 and is written as 0xf4, 0x01.
        if (member) width = (width == 0 || width > size) ? size : width;

        const uint64_t address = static_cast<uint64_t>(kit::read_atoi64(p->val ? p->val : ""));
        unsigned char bytes[8];
        const unsigned char* data = bytes;
        size_t count = 0;
        if (address != 0) {
            // Text that is no number goes only into members, cut to their size and without a
            // terminator: "abcdef" in a four-byte member leaves "abcd". For a plain pointer count
            // stays 0.
            if (kind == YAREL_RADIX_NONE) {
                if (member) {
                    data = reinterpret_cast<const unsigned char*>(value.data());
                    count = value.size() < static_cast<size_t>(size) ? value.size() : static_cast<size_t>(size);
                }
            } else {
                little_endian(static_cast<uint64_t>(number), bytes);
                // Other widths, 0 included, mean the whole target, up to the 8 bytes that
                // little_endian yields; one larger than the target leaves count at 0.
                if (width == 1 || width == 2 || width == 4) count = static_cast<size_t>(width);
                else if (width <= size) count = size < 8 ? static_cast<size_t>(size) : 8;  // never past the target
            }
        }
        // Gathers the refused cases: a zero address, text for a plain pointer, a target without a
        // size and a width that does not fit.
        if (count == 0) {
            kit::set_result(interp, "0");
            return kit::command_error(interp, "%s: Failed to dereference address '%s' (%s) for var '%s'", argv[0],
                                      argv[2], value.c_str(), argv[1]);
        }
        // Asks for exactly the bytes about to be written, so count must be final by now.
        if (!yarelFindMemory(interp, address, count, MemoryAccess::write)) {
            kit::set_result(interp, "0");
            yarelReportException("yarelCommandSetb", "Invalid pointer value");
            return YAREL_ERROR;
        }
        memmove(reinterpret_cast<void*>(static_cast<uintptr_t>(address)), data, count);
        kit::set_result(interp, value);
        return YAREL_OK;
    } catch (...) {
        yarelReportException("yarelCommandSetb", "Invalid pointer value");
        return YAREL_ERROR;
    }
}

// The entry with a null name ends the table.
const yarelCommandSpec yarelBinaryCommands[] = {
    {"binary", yarelCommandBinary, 3, -1},
    {"setb", yarelCommandSetb, 3, -1},
    {nullptr, nullptr},
};
