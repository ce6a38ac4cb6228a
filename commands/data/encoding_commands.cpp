/*
 * Turns text into other encodings and back for script commands: URL escapes, base64, MD5 digests,
 * keyed scrambling and two-byte units. A handler takes its input from the second word, or from the
 * variable that word names, builds the output in a local string or heap buffer and puts it in the
 * interpreter's result. Encrypting scrambles first and encodes second, so decrypting decodes first
 * and then scrambles with the same seed. The conversion to two-byte units stores into a variable
 * instead, since its zero bytes would end an ordinary string, and the two wchar readers work on
 * such a variable.
 */
#include "commands/data/encoding_commands.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "commands/data/memory_registry.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "support/digests.h"
#include "support/numbers.h"
#include "support/random.h"

namespace {

// Spelled out as ranges so that the locale has no say; bytes from 128 up are not alphanumeric
// here.
bool is_ascii_alnum(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The bytes of a variable's value that hold whole UTF-16 units, and the
// number of units before the first zero unit among them.
size_t wide_unit_count(const yarelVar* v) {
    if (!v || !v->val) return 0;
    // One byte past the value is counted because the terminator can be the high byte of the last
    // unit: a 3-byte value 41 00 42 gives avail 4 and so two units. A known capacity caps this,
    // which keeps the scan inside the buffer.
    size_t avail = yarelValueBytes(v) + 1;
    const size_t cap = yarelValueCapacity(v);
    if (cap && avail > cap) avail = cap;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v->val);
    size_t units = 0;
    while (2 * units + 1 < avail && (p[2 * units] | (p[2 * units + 1] << 8)) != 0) ++units;
    return units;
}

// A -var operand: the variable, reported when missing or not a plain scalar
// (cant is the verb of the type message: "encode", "encrypt" ...).
yarelVar* scalar_operand(yarelInterp* interp, char** argv, const char* name, const char* cant, int* status) {
    // On failure the error's status goes into *status and null comes back; on success *status is
    // left alone, so callers preset it to YAREL_OK.
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) {
        *status = kit::command_error(interp, "%s: Variable '%s' not found", argv[0], name);
        return nullptr;
    }
    if (v->type != YAREL_VAR_AUTO) {
        *status = kit::command_error(interp, "%s: Can't %s type '%s'", argv[0], cant, yarelTypeName(v->type));
        return nullptr;
    }
    return v;
}

int yarelCommandUrlEncode(yarelInterp* interp, int, char** argv, void*) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(argv[1]); *p; ++p) {
        if (*p == ' ') {
            // A space becomes a plus, so a real plus must be escaped; it is left out of the list
            // below and leaves as % and its hex code.
            out += '+';
        } else if (is_ascii_alnum(*p) || strchr("$-_.!*'(),", *p)) {
            out += static_cast<char>(*p);
        } else {
            out += '%';
            out += byte_to_hex(*p);
        }
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandUrlDecode(yarelInterp* interp, int, char** argv, void*) {
    const char* text = argv[1];
    const size_t len = strlen(text);
    std::string out;
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < len) {
            // The test above needs both digits to be present: "%41" has length 3 and passes at i =
            // 0, while a trailing "%4" is copied as it stands.
            int byte = parse_hex_byte(text + i + 1, nullptr);
            i += 2;
            // A decoded zero byte ends the output, and what came before it is still the result.
            if (byte == 0) break;
            out += static_cast<char>(byte);
        } else {
            out += c;
        }
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandMd5(yarelInterp* interp, int argc, char** argv, void*) {
    // Room for 32 hex digits and the terminator.
    char digest[33];
    if (kit::has_word(argc, argv, 2, "-var")) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], argv[1]);
        // The stored byte count is used instead of strlen, so zero bytes inside a variable's value
        // are hashed too.
        md5_string(digest, v->val ? v->val : "", yarelValueBytes(v));
    } else {
        md5_string(digest, argv[1], strlen(argv[1]));
    }
    kit::set_result(interp, digest);
    return YAREL_OK;
}

int yarelCommandBase64(yarelInterp* interp, int argc, char** argv, void*) {
    int decode = 0, by_var = 0;
    const char* width_word = nullptr;
    // -format and -wrap are one option under two names; one without a word
    // after it is passed over.
    const kit::Option options[] = {
        {"-decode", &decode, nullptr},
        {"-var", &by_var, nullptr},
        {"-format", nullptr, &width_word},
        {"-wrap", nullptr, &width_word},
    };
    kit::scan_options(argc, argv, 2, options, std::size(options), nullptr, 0, nullptr);
    int width = width_word ? kit::read_atol(width_word) : 0;
    if (width < 0) width = 0;
    const char* data = argv[1];
    if (by_var) {
        int status = YAREL_OK;
        yarelVar* v = scalar_operand(interp, argv, argv[1], "encode", &status);
        if (!v) return status;
        data = v->val ? v->val : "";
    }
    // Empty input gives an empty result in both directions, before either converter is called.
    if (!*data) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    if (decode) {
        char* bytes = nullptr;
        int n = DecodeString64(data, &bytes);
        // The result is set from a plain C string, so it ends at the first zero byte decoded. The
        // buffer remains ours and is freed next.
        kit::set_result(interp, n > 0 && bytes ? bytes : "");
        free(bytes);
        return YAREL_OK;
    }
    char* code = nullptr;
    // The length comes from strlen, so even with -var only the part before the first zero byte is
    // encoded.
    if (!EncodeString64(reinterpret_cast<const unsigned char*>(data), &code, static_cast<int>(strlen(data)), width, 1))
        return kit::command_error(interp, "%s: Unexpected error", argv[0]);
    // Hands the heap buffer over to the result, which is why it is not freed here.
    kit::take_result(interp, code);
    return YAREL_OK;
}

// encrypt and decrypt: the key is the last word from the third on that is
// not -var; -var makes the text a variable name.
struct ScrambleWords {
    // Both pointers borrow from argv or from the variable's value; they own nothing and hold only
    // while that text is unchanged.
    const char* data = nullptr;
    const char* key = nullptr;
};

bool scramble_words(yarelInterp* interp, int argc, char** argv, const char* cant, ScrambleWords* w, int* status) {
    int by_var = 0;
    const kit::Option options[] = {{"-var", &by_var, nullptr}};
    // The last other word is the key.
    std::vector<char*> rest(static_cast<size_t>(argc));
    int others = 0;
    kit::scan_options(argc, argv, 2, options, std::size(options), rest.data(), argc, &others);
    // For "encrypt name -var k" the option is taken out, rest holds just "k", and the key is
    // rest[0].
    if (others) w->key = rest[size_t(others - 1)];
    w->data = argv[1];
    if (by_var) {
        yarelVar* v = scalar_operand(interp, argv, argv[1], cant, status);
        if (!v) return false;
        w->data = v->val ? v->val : "";
    }
    return true;
}

int yarelCommandEncrypt(yarelInterp* interp, int argc, char** argv, void*) {
    ScrambleWords w;
    int status = YAREL_OK;
    if (!scramble_words(interp, argc, argv, "encrypt", &w, &status)) return status;
    // Scrambling works in place, so it needs a copy to leave the argument or variable untouched.
    std::string copy = w.data;
    const int n = static_cast<int>(copy.size());
    // Seeding must come right before scrambling: decrypt seeds from the same key checksum, so both
    // start from the same generator state.
    crt_seed(static_cast<uint32_t>(text_checksum(w.key)));
    scramble_text(copy.data(), n, w.key);
    char* code = nullptr;
    // Passes n, since scrambled bytes may include a zero that strlen would stop at.
    if (!EncodeString64(reinterpret_cast<const unsigned char*>(copy.data()), &code, n, 0, 0)) {
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    kit::take_result(interp, code);
    return YAREL_OK;
}

int yarelCommandDecrypt(yarelInterp* interp, int argc, char** argv, void*) {
    ScrambleWords w;
    int status = YAREL_OK;
    if (!scramble_words(interp, argc, argv, "decrypt", &w, &status)) return status;
    char* bytes = nullptr;
    int n = DecodeString64(w.data, &bytes);
    // Text that decodes to nothing is no error: the result is empty and the status is YAREL_OK.
    if (n <= 0 || !bytes) {
        free(bytes);
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    crt_seed(static_cast<uint32_t>(text_checksum(w.key)));
    scramble_text(bytes, n, w.key);
    kit::take_result(interp, bytes);
    return YAREL_OK;
}

int yarelCommandWcharToString(yarelInterp* interp, int, char** argv, void*) {
    // Looks in the current call frame only.
    yarelVar* v = yarelFindVarInFrame(interp->callframe, argv[1]);
    if (!v) return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], argv[1]);
    if (!v->val) return YAREL_ERROR;
    const size_t units = wide_unit_count(v);
    if (units == 0) return YAREL_ERROR;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(v->val);
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        // The low byte comes first: 41 00 is unit 0x41, "A". Units for "Hi" followed by 0x20AC
        // give "Hi", as the loop stops at the first unit above 255.
        const unsigned unit = p[2 * i] | (p[2 * i + 1] << 8);
        if (unit > 255) break;  // no byte of the "C" locale stands for it
        out += static_cast<char>(unit);
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandWcharLength(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v || !v->val) return kit::command_error(interp, "%s: '%s' not found", argv[0], argv[1]);
    // Counts units, not characters, so a surrogate pair counts as two.
    kit::set_result_int(interp, static_cast<int64_t>(wide_unit_count(v)));
    return YAREL_OK;
}

// md5_file path; `file md5` runs it through the command table.
int yarelCommandMd5File(yarelInterp* interp, int, char** argv, void*) {
    // Unescaping rewrites the text in place, so it is done on a copy of the word.
    std::string path = argv[1];
    if (opt_escape) yarelUnescapeString(path.data());
    char digest[33] = "";
    if (!md5_of_file(path.c_str(), digest)) {
        // An unreadable file still returns YAREL_OK; scripts recognise it by the result "0".
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    kit::set_result(interp, digest);
    return YAREL_OK;
}

}  // namespace

// Checks its own word count, as the table below does not list it. The first word may name a
// variable in the current frame, whose value is then converted; otherwise the word itself is the
// text.
int yarelToWchar(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 3) return yarelArityError(interp, argc, argv);
    const char* source = argv[1];
    if (yarelVar* v = yarelFindVarInFrame(interp->callframe, argv[1])) source = v->val ? v->val : "";
    const size_t len = strlen(source);
    auto failed = [&]() { return kit::command_error(interp, "%s: %s getting string length", argv[0], "Error"); };
    // The upper limit keeps the doubled length plus one more two-byte unit within a 32-bit int.
    // Empty text counts as a failure.
    if (len == 0 || len > static_cast<size_t>(INT32_MAX / 2 - 1)) return failed();
    // Must be filled before the target is set: source and target may be the same variable, and
    // source would then point into the value being replaced. "Hi" becomes 48 00 69 00.
    std::string units(2 * len, '\0');
    for (size_t i = 0; i < len; ++i) units[2 * i] = source[i];  // byte b is unit b
    if (set_var(interp, argv[2], "", -1) != 0) return failed();
    yarelVar* target = yarelGetVar(interp, argv[2], -1);
    if (!target || !yarelStoreValueBytes(target, units.data(), units.size(), 2)) return failed();
    return YAREL_OK;
}

// The numbers are the least and most words, command name included, with -1 for no upper limit.
// Handlers read argv[1] unchecked and rely on the minimum. The null entry ends the table.
const yarelCommandSpec yarelEncodingCommands[] = {
    {"base64", yarelCommandBase64, 2, -1},
    {"decrypt", yarelCommandDecrypt, 3, -1},
    {"encrypt", yarelCommandEncrypt, 3, -1},
    {"md5", yarelCommandMd5, 2, -1},
    {"md5_file", yarelCommandMd5File, 2, 2},
    {"urldecode", yarelCommandUrlDecode, 2, 2},
    {"urlencode", yarelCommandUrlEncode, 2, 2},
    {"wchar_length", yarelCommandWcharLength, 2, -1},
    {"wchar_to_string", yarelCommandWcharToString, 2, -1},
    {nullptr, nullptr},
};
