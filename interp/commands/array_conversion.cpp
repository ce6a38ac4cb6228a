// array_to_string and string_to_array.
#include "interp/commands/array_conversion.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/stack.h"
#include "support/strings.h"

using kit::frame_level;
using kit::equals_nocase;

namespace {

// An index option's value: an integer, negative counting as 0.
int32_t read_index(const char* text) {
    const int32_t v = kit::read_atol(text);
    return v < 0 ? 0 : v;
}

int unknown_option(yarelInterp* interp, char** argv, const char* word) {
    return kit::command_error(interp, "%s: Unknown option '%s'", argv[0], word);
}

int yarelCommandArrayToString(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* stop_text = nullptr;
    const char* separator = nullptr;
    int32_t stop = 0, start = 0;
    bool nocase = false;
    for (int i = 2; i < argc; ++i) {
        const char* w = argv[i];
        const bool takes_value = strcmp(w, "-stopstr") == 0 || strcmp(w, "-stop") == 0 || strcmp(w, "-start") == 0 ||
                                 strcmp(w, "-join") == 0;
        if (takes_value) {
            if (i + 1 >= argc) return unknown_option(interp, argv, w);
            const char* value = argv[++i];
            if (strcmp(w, "-stopstr") == 0) stop_text = value;
            else if (strcmp(w, "-stop") == 0) stop = read_index(value);
            else if (strcmp(w, "-start") == 0) start = read_index(value);
            else separator = value;
        } else if (strcmp(w, "-nocase") == 0) {
            nocase = true;
        } else {
            return unknown_option(interp, argv, w);
        }
    }
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v || v->type != YAREL_VAR_ARRAY || !v->table) {
        return kit::command_error(interp, "%s: Error accessing array '%s'", argv[0], argv[1]);
    }
    const int32_t n = v->table->size();
    int32_t end = 0;
    if (n >= 1) {
        if (start > n - 1) start = n - 1;
        end = (stop > 0 && stop <= n) ? stop : n;
    }
    Buffer out;
    for (int32_t i = start; i < end; ++i) {
        char* value = nullptr;
        if (!v->table->get(kit::int_text(i).c_str(), &value) || !value) continue;
        if (stop_text && (nocase ? equals_nocase(value, stop_text) : strcmp(value, stop_text) == 0)) break;
        if (i != start && separator) out.addstr(separator);
        out.addstr(value);
    }
    char* text = out.detach();
    yarelSetResult(interp, text ? text : "", 0);
    free(text);
    return YAREL_OK;
}

int yarelCommandStringToArray(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    bool chars = false, codes = false, append = false;
    int stop_char = -1;
    int32_t start = 0;
    for (int i = 3; i < argc; ++i) {
        const char* w = argv[i];
        if (strcmp(w, "-chars") == 0) chars = true;
        else if (strcmp(w, "-asc") == 0) codes = true;
        else if (strcmp(w, "-append") == 0) append = true;
        else if (strcmp(w, "-stopchar") == 0 || strcmp(w, "-start") == 0) {
            if (i + 1 >= argc) return unknown_option(interp, argv, w);
            const char* value = argv[++i];
            if (w[2] == 't' && w[3] == 'o') stop_char = static_cast<unsigned char>(value[0]);
            else start = read_index(value);
        } else {
            return unknown_option(interp, argv, w);
        }
    }
    const char* name = argv[2];
    yarelVar* v = yarelGetVar(interp, name, -1);
    int64_t offset = 0;
    if (append) {
        start = 0;
        if (!v) {
            return kit::command_error(interp, "%s: Array variable '%s' does not exist with -append", argv[0], name);
        }
        offset = v->table ? v->table->size() : 0;
    } else if (v) {
        return kit::command_error(interp, "%s: Array variable '%s' exists", argv[0], name);
    }
    std::vector<std::string> pieces;
    const char* text = argv[1];
    if (chars) {
        for (const char* p = text; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (stop_char > 0 && c == stop_char) break;
            pieces.push_back(codes ? kit::int_text(c) : std::string(1, *p));
        }
    } else {
        const char* p = text;
        while (*p) {
            while (*p == '\r' || *p == '\n') ++p;
            const char* line = p;
            while (*p && *p != '\r' && *p != '\n') ++p;
            if (p > line) pieces.emplace_back(line, static_cast<size_t>(p - line));
        }
    }
    int32_t count = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const int64_t index = start + offset + static_cast<int64_t>(k);
        if (yarelArraySet(interp, name, kit::int_text(index).c_str(), pieces[k].c_str(), 0, 0, 0) != 0) {
            kit::command_error(interp, "%s: Failed to write %s(%" PRId64 ")", argv[0], name, index);
            yarelSetResult(interp, chars ? "0" : "", 0);
            return YAREL_ERROR;
        }
        ++count;
    }
    yarelSetResult(interp, kit::int_text(count).c_str(), 0);
    return YAREL_OK;
}

}  // namespace

const yarelCommandSpec yarelArrayConvCommands[] = {
    {"array_to_string", yarelCommandArrayToString, 2, -1},
    {"string_to_array", yarelCommandStringToArray, 3, -1},
    {nullptr, nullptr},
};
