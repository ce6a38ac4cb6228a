// Text overwrite, mapping and filtering commands.
//
// The in-place overwrites (setl, setr, setc) never change the length of a
// variable's text. Only plain variables are written: the value of an array,
// a structure or a stack is a marker or an address, never text to edit.
#include "commands/data/text_overwrite_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

bool is_word(const char* w, const char* option) { return w && strcmp(w, option) == 0; }

int not_found(yarelInterp* interp, char** argv, const char* name) {
    return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], name);
}

// A new value for a variable, its links brought up to date.
void store(yarelVar* v, const std::string& text) {
    if (!kit::replace_value(v, text.data(), text.size())) throw std::bad_alloc();
    yarelSyncLinks(v);
}

// After an overwrite in place.
void overwritten(yarelVar* v) {
    kit::value_changed(v);
    yarelSyncLinks(v);
}

// setat var source start length: the substring into a variable or an array
// element; the result is not set.
int yarelCommandSetat(yarelInterp* interp, int, char** argv, void*) {
    const char* name = argv[1];
    const char* source = argv[2];
    const int64_t slen = int64_t(strlen(source));
    int64_t start = kit::read_atol(argv[3]);
    int64_t length = kit::read_atol(argv[4]);
    if (start < 1) start = 1;
    if (start > slen) start = slen;
    if (length < 0) length = 0;
    std::string sub;
    if (slen > 0) sub.assign(source + start - 1, size_t(std::min(length, slen - start + 1)));

    if (strchr(name, '(')) {
        if (!yarelGetArrayVarOfRef(interp, name)) return not_found(interp, argv, name);
        return yarelArraySetRef(interp, name, sub.c_str(), 0, 0, 0);
    }
    yarelVar* v = yarelGetVar(interp, name, -1);
    if (!v) {
        set_var(interp, name, "", 0);
        v = yarelGetVar(interp, name, -1);
    }
    if (!v || v->type != YAREL_VAR_AUTO) return not_found(interp, argv, name);
    if (v->val) {
        store(v, sub);
        return YAREL_OK;
    }
    return set_var(interp, name, sub.c_str(), 0);
}

// The plain variable an overwrite writes into; null after the report.
yarelVar* target_var(yarelInterp* interp, char** argv) {
    yarelVar* v = kit::find_plain_var(interp, argv[1]);
    if (!v) not_found(interp, argv, argv[1]);
    return v;
}

// setl var text: overwrites from the left.
int yarelCommandSetl(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = target_var(interp, argv);
    if (!v) return YAREL_ERROR;
    if (!v->val || !*v->val) return kit::command_error(interp, "%s: Target string is empty", argv[0]);
    const size_t tlen = strlen(argv[2]), vlen = strlen(v->val);
    memcpy(v->val, argv[2], std::min(tlen, vlen));
    overwritten(v);
    kit::set_result_int(interp, int32_t(tlen));
    return YAREL_OK;
}

// setr var text: overwrites from the right; a text longer than the value
// fills it from its start.
int yarelCommandSetr(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* v = target_var(interp, argv);
    if (!v) return YAREL_ERROR;
    const size_t vlen = v->val ? strlen(v->val) : 0;
    if (vlen == 0) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const size_t tlen = strlen(argv[2]);
    size_t written;
    if (tlen <= vlen) {
        memcpy(v->val + vlen - tlen, argv[2], tlen);
        written = tlen;
    } else {
        memcpy(v->val, argv[2], vlen);
        written = vlen;
    }
    overwritten(v);
    kit::set_result_int(interp, int32_t(written));
    return YAREL_OK;
}

// setc var text ?len?: overwrites the centre.
int yarelCommandSetc(yarelInterp* interp, int argc, char** argv, void*) {
    yarelVar* v = target_var(interp, argv);
    if (!v) return YAREL_ERROR;
    size_t tlen = strlen(argv[2]);
    if (argc > 3) {
        const int32_t limit = kit::read_atol(argv[3]);
        if (limit > 0 && size_t(limit) < tlen) tlen = size_t(limit);
    }
    const size_t vlen = v->val ? strlen(v->val) : 0;
    if (vlen == 0) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const size_t n = std::min(tlen, vlen);
    memcpy(v->val + (vlen - n) / 2, argv[2], n);
    overwritten(v);
    kit::set_result_int(interp, int32_t(tlen));
    return YAREL_OK;
}

// filter string chars ?-exclude? ?-var? ?-nocase?: the characters that stay.
int yarelCommandFilter(yarelInterp* interp, int argc, char** argv, void*) {
    const bool exclude = kit::has_word(argc, argv, 3, "-exclude");
    const bool var = kit::has_word(argc, argv, 3, "-var");
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const char* text = argv[1];
    if (var) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return not_found(interp, argv, argv[1]);
        text = v->val ? v->val : "";
    }
    bool member[256] = {};
    for (const char* s = argv[2]; *s; ++s) {
        member[(unsigned char)*s] = true;
        if (nocase) {
            member[(unsigned char)to_upper_ascii(*s)] = true;
            member[(unsigned char)to_lower_ascii(*s)] = true;
        }
    }
    std::string out;
    for (const char* p = text; *p; ++p)
        if (member[(unsigned char)*p] != exclude) out.push_back(*p);
    kit::set_result(interp, out);
    return YAREL_OK;
}

// One end of a numeric range: a decimal integer held to 0..255.
int range_end(const std::string& digits) {
    const int32_t v = kit::read_atol(digits.c_str());
    return v < 0 ? 0 : (v > 254 ? 255 : v);
}

// range spec ... ?-separator sep?: characters of ranges such as a-z or 65-90.
int yarelCommandRange(yarelInterp* interp, int argc, char** argv, void*) {
    int last = argc;
    const char* sep = nullptr;
    if (argc >= 4 && is_word(argv[argc - 2], "-separator")) {
        sep = argv[argc - 1];
        last = argc - 2;
    }
    const size_t seplen = sep ? strlen(sep) : 0;
    std::string out;
    for (int i = 1; i < last; ++i) {
        const char* p = argv[i];
        while (*p) {
            while (*p == ' ') ++p;
            const char* start = p;
            while (*p && *p != ' ') ++p;
            if (p == start) continue;
            const std::string piece(start, size_t(p - start));
            int from, to;
            if (piece.size() >= 2 && piece[1] == '-') {
                from = (unsigned char)piece[0];
                to = piece.size() >= 3 ? (unsigned char)piece[2] : 255;
            } else if (const size_t dash = piece.find('-'); dash != std::string::npos) {
                from = range_end(piece.substr(0, dash));
                to = range_end(piece.substr(dash + 1));
            } else {
                continue;
            }
            const int step = to >= from ? 1 : -1;
            for (int c = from;; c += step) {
                out.push_back(char(c));
                if (seplen) out.append(sep, seplen);
                if (c == to) break;
            }
        }
    }
    yarelSetResult(interp, out.empty() ? "" : out.data(), int(out.size()));
    return YAREL_OK;
}

// index text pos ?-var?: one character at a 0-based position, or "".
int yarelCommandIndex(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        int32_t pos = kit::read_atol(argv[2]);
        if (pos < 0) pos = 0;
        const char* text = argv[1];
        if (kit::has_word(argc, argv, 3, "-var"))
            if (yarelVar* v = yarelGetVar(interp, argv[1], -1)) text = v->val ? v->val : "";
        if (size_t(pos) < strlen(text)) yarelSetResult(interp, text + pos, 1);
        else kit::set_result(interp, "");
        return YAREL_OK;
    } catch (...) {
        yarelReportException("yarelCommandIndex", nullptr);
        return YAREL_ERROR;
    }
}

// . text ?-var?: the first character.
int yarelCommandDot(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text = argv[1];
    if (argc > 2 && is_word(argv[2], "-var"))
        if (yarelVar* v = yarelGetVar(interp, argv[1], -1)) text = v->val ? v->val : "";
    if (*text) yarelSetResult(interp, text, 1);
    else kit::set_result(interp, "");
    return YAREL_OK;
}

}  // namespace

// map ?-nocase? pairs text|var: at each position the keys are tried in their
// order; a matching key is replaced by its value and the scan goes on after
// it. A plain variable named by the last word receives the mapped text.
int yarelCommandMap(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 3) return yarelArityError(interp, argc, argv);
    const bool nocase = is_word(argv[1], "-nocase");
    const char* pairs = nocase ? argv[2] : argv[1];
    yarelVar* v = kit::find_plain_var(interp, argv[argc - 1]);
    const char* text = v && v->val && *v->val ? v->val : argv[argc - 1];

    char** items = nullptr;
    const int count = yarelSplitList(pairs, &items, nullptr, 0, 1);
    struct Holder {
        char*** items;
        int count;
        ~Holder() { argv_free(items, count); }
    } holder{&items, count};
    if (count == 0 || count % 2 != 0)
        return kit::command_error(interp, "%s: %s unpaired arglist:'%.25s...' argcount:%i", argv[0], "Error", pairs,
                                  count);
    struct Key {
        const char* key;
        size_t len;
        const char* value;
        size_t value_len;
    };
    std::vector<Key> keys;
    bool starts[256] = {};
    for (int i = 0; i < count; i += 2) {
        const char* key = items[i] ? items[i] : "";
        if (!*key) return kit::command_error(interp, "%s: %s list lvalue %i is empty: {}", argv[0], "Error", i);
        const char* value = items[i + 1] ? items[i + 1] : "";
        keys.push_back({key, strlen(key), value, strlen(value)});
        starts[(unsigned char)key[0]] = true;
        if (nocase) {
            starts[(unsigned char)to_upper_ascii(key[0])] = true;
            starts[(unsigned char)to_lower_ascii(key[0])] = true;
        }
    }

    const size_t len = strlen(text);
    std::string out;
    out.reserve(len);
    for (size_t at = 0; at < len;) {
        const Key* hit = nullptr;
        if (starts[(unsigned char)text[at]]) {
            for (const Key& k : keys) {
                if (k.len > len - at) continue;
                const bool same = nocase ? strnicmp_ascii(text + at, k.key, unsigned(k.len)) == 0
                                         : memcmp(text + at, k.key, k.len) == 0;
                if (same) {
                    hit = &k;
                    break;
                }
            }
        }
        if (hit) {
            out.append(hit->value, hit->value_len);
            at += hit->len;
        } else {
            out.push_back(text[at++]);
        }
    }
    kit::set_result(interp, out);
    if (v) store(v, out);
    return YAREL_OK;
}

// . Dot (the handler of the symbol command, spelled out)
const yarelCommandSpec yarelTextOverwriteCommands[] = {
    {".", yarelCommandDot, 2, -1},
    {"filter", yarelCommandFilter, 3, -1},
    {"index", yarelCommandIndex, 3, -1},
    {"map", yarelCommandMap, 3, -1},
    {"range", yarelCommandRange, 2, -1},
    {"setat", yarelCommandSetat, 5, -1},
    {"setc", yarelCommandSetc, 3, -1},
    {"setl", yarelCommandSetl, 3, -1},
    {"setr", yarelCommandSetr, 3, -1},
    {nullptr, nullptr},
};
