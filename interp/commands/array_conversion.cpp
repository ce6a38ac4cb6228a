// array_to_string and string_to_array.
#include "interp/commands/array_conversion.h"

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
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

// Takes the option words from first on; the first other word, or a value
// option without its value, is refused as an unknown option.
int refuse_other_words(yarelInterp* interp, int argc, char** argv, int first, const kit::Option* options,
                       size_t noptions) {
    char* other = nullptr;
    int others = 0;
    const char* bad = nullptr;
    const bool complete = kit::scan_options(argc, argv, first, options, noptions, &other, 1, &others, &bad);
    if (others > 0) return unknown_option(interp, argv, other);
    if (!complete) return unknown_option(interp, argv, bad);
    return YAREL_OK;
}

int yarelCommandArrayToString(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    const char* stop_text = nullptr;
    const char* separator = nullptr;
    const char* stop_word = nullptr;
    const char* start_word = nullptr;
    int nocase = 0;
    const kit::Option options[] = {
        {"-stopstr", nullptr, &stop_text}, {"-stop", nullptr, &stop_word}, {"-start", nullptr, &start_word},
        {"-join", nullptr, &separator},    {"-nocase", &nocase, nullptr},
    };
    if (int status = refuse_other_words(interp, argc, argv, 2, options, std::size(options))) return status;
    const int32_t stop = stop_word ? read_index(stop_word) : 0;
    int32_t start = start_word ? read_index(start_word) : 0;
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v || v->type != YAREL_VAR_ARRAY || !v->table) {
        return kit::command_error(interp, "%s: Error accessing array '%s'", argv[0], argv[1]);
    }
    const int32_t n = v->table->size();
    int32_t end = 0;
    if (n >= 1) {
        if (start > n - 1) start = n - 1;
        // The bound is exclusive, and 0 or a value above n means the whole array. With five
        // elements, -start 1 -stop 3 joins subscripts 1 and 2, while -start 9 on its own is pulled
        // back to 4 and joins the last element alone.
        end = (stop > 0 && stop <= n) ? stop : n;
    }
    Buffer out;
    for (int32_t i = start; i < end; ++i) {
        char* value = nullptr;
        // A subscript without an element, or with a null value, is passed over and the join goes
        // on; only the end bound or the stop text finishes it.
        if (!v->table->get(kit::int_text(i).c_str(), &value) || !value) continue;
        if (stop_text && (nocase ? equals_nocase(value, stop_text) : strcmp(value, stop_text) == 0)) break;
        if (i != start && separator) out.addstr(separator);
        out.addstr(value);
    }
    char* text = out.detach();
    kit::set_result(interp, text);
    free(text);
    return YAREL_OK;
}

// Cuts the text into pieces first and writes them afterwards under consecutive decimal subscripts;
// the result is the number written. Without -append the variable must not exist yet, with it the
// variable must.
int yarelCommandStringToArray(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    int chars = 0, codes = 0, append = 0;
    const char* stop_word = nullptr;
    const char* start_word = nullptr;
    const kit::Option options[] = {
        {"-chars", &chars, nullptr},           {"-asc", &codes, nullptr},           {"-append", &append, nullptr},
        {"-stopchar", nullptr, &stop_word}, {"-start", nullptr, &start_word},
    };
    if (int status = refuse_other_words(interp, argc, argv, 3, options, std::size(options))) return status;
    // Only the first byte counts, and -1 stands for no stop character. The unsigned cast matches
    // the one on each text byte below, so bytes above 127 compare equal; an empty word gives 0,
    // which the test for > 0 also treats as none.
    const int stop_char = stop_word ? static_cast<unsigned char>(stop_word[0]) : -1;
    int32_t start = start_word ? read_index(start_word) : 0;
    const char* name = argv[2];
    yarelVar* v = yarelGetVar(interp, name, -1);
    int64_t offset = 0;
    if (append) {
        // Appending ignores -start and goes on after the present elements: with three in the table
        // the first new piece gets subscript 3.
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
            // With -asc the element is the byte's decimal code, so "A" is stored as "65". Outside
            // -chars neither this option nor -stopchar has an effect.
            pieces.push_back(codes ? kit::int_text(c) : std::string(1, *p));
        }
    } else {
        const char* p = text;
        while (*p) {
            while (*p == '\r' || *p == '\n') ++p;
            const char* line = p;
            while (*p && *p != '\r' && *p != '\n') ++p;
            // A run of CRs and LFs is skipped as one break, so "a\r\n\r\nb" gives two pieces and
            // blank lines give none.
            if (p > line) pieces.emplace_back(line, static_cast<size_t>(p - line));
        }
    }
    int32_t count = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const int64_t index = start + offset + static_cast<int64_t>(k);
        if (yarelArraySet(interp, name, kit::int_text(index).c_str(), pieces[k].c_str(), 0, 0, 0) != 0) {
            // Elements written before the failure stay in the array. The result is set after the
            // report, so it ends as "0" for characters and empty for lines.
            kit::command_error(interp, "%s: Failed to write %s(%" PRId64 ")", argv[0], name, index);
            kit::set_result(interp, chars ? "0" : "");
            return YAREL_ERROR;
        }
        ++count;
    }
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

}  // namespace

const yarelCommandSpec yarelArrayConvCommands[] = {
    {"array_to_string", yarelCommandArrayToString, 2, -1},
    {"string_to_array", yarelCommandStringToArray, 3, -1},
    {nullptr, nullptr},
};
