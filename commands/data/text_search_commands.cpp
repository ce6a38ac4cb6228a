// The text search, cutting and splitting commands.
//
// Positions given to scripts are 1-based with 0 for "not found". Option
// words compare exactly. Variables are looked up in the current frame; a
// plain variable is one of type auto. Results are built in one pass over the
// text, so every command grows linearly with its text.
#include "commands/data/text_search_commands.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/variables.h"
#include "support/hash_table.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

// Searches, cuts, wraps, splits and edits text for script commands. The table at the end maps
// command words to handlers; a handler reads its words from argv, may swap the text word for a
// variable's value under "-var", and leaves its answer in the interpreter's result. Pairs of
// commands that differ only in direction share one worker with a flag. Search helpers give 1-based
// positions, so the cutting code takes 1 off before using them as offsets. Commands that edit a
// variable write straight into its value buffer, never past its old length, and then call
// kit::value_changed.
bool is_word(const char* w, const char* option) { return w && strcmp(w, option) == 0; }

// Hands back the status of kit::command_error, so a handler can report and leave in a single
// return statement.
int not_found(yarelInterp* interp, char** argv, const char* name) {
    return kit::command_error(interp, "%s: Variable '%s' not found", argv[0], name);
}

// Compares n characters exactly or with ASCII letters folded.
int compare_n(const char* a, const char* b, size_t n, bool nocase) {
    // strncmp stops at a terminator, so in the exact case a text shorter than n compares unequal
    // instead of being read past its end. With n = 0 it reports equality.
    return nocase ? strnicmp_ascii(a, b, unsigned(n)) : strncmp(a, b, n);
}

// A string array made by a splitter, freed when it goes.
struct Pieces {
    // Pass this by reference: a copy would hold the same pointer, and both destructors would free
    // it.
    char** items = nullptr;
    int count = 0;
    ~Pieces() { argv_free(&items, count); }
};

// Stores piece i as element "i" of an array; the count of stores that took.
int64_t store_pieces(yarelInterp* interp, const char* array, const Pieces& pieces) {
    // A refused store does not end the loop, and the index still advances, so element numbers keep
    // matching piece numbers. If piece 1 of three is refused, elements 0 and 2 are written and the
    // answer is 2.
    int64_t stored = 0;
    for (int i = 0; i < pieces.count; ++i) {
        const char* value = pieces.items[i] ? pieces.items[i] : "";
        if (yarelArraySet(interp, array, kit::int_text(i).c_str(), value, 0, 0, 0) == 0) ++stored;
    }
    return stored;
}

// ---- Positions ----

// instr text sub ?start? ?-nocase?: counted from the start.
int yarelCommandInstr(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text = argv[1];
    bool nocase = false;
    int64_t start = 0;
    // Every other word is a start and the last counts.
    for (int i = 3; i < argc; ++i) {
        if (is_word(argv[i], "-nocase")) {
            nocase = true;
        } else {
            // The 1-based start becomes a 0-based offset: "3" gives 2, while "0" and negative
            // numbers give 0.
            const int64_t s = int64_t(kit::read_atol(argv[i])) - 1;
            start = s >= 0 ? s : 0;
        }
    }
    // A start just past the last character is allowed, because it points at the terminator and
    // searches an empty tail. For "abc", start 4 gives offset 3 and goes on; start 5 gives offset
    // 4, which would point outside the text, so the answer is 0.
    if (uint64_t(start) > strlen(text)) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const char* from = text + start;
    // The helpers see only the tail, so the position counts from the start word and not from the
    // beginning of the text. Looking for "c" in "abcabc" from 4 searches "abc" and gives 3.
    kit::set_result_int(interp, nocase ? instr_nocase(from, argv[2]) : instr(from, argv[2]));
    return YAREL_OK;
}

// strchr text c ?-nocase?
int yarelCommandStrchr(yarelInterp* interp, int argc, char** argv, void*) {
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    // Only the first byte of the word takes part; an empty word yields the terminating zero.
    const char c = argv[2][0];
    kit::set_result_int(interp, nocase ? strpos_char_nocase(argv[1], c) : strpos_char(argv[1], c));
    return YAREL_OK;
}

// strstr, rinstr and strstrr: text ?sub? ?-nocase? ?-var?.
int search_common(yarelInterp* interp, int argc, char** argv, bool last) {
    const char* text = argv[1];
    // The command table admits these commands with the text alone, so the second word may be
    // absent.
    const char* sub = argc > 2 ? argv[2] : "";
    bool nocase = false, var = false;
    // Options are looked for from the fourth word on. This also guarantees that argv[2] exists
    // when the "-var" branch uses it as a name.
    if (argc >= 4) {
        nocase = kit::has_word(argc, argv, 3, "-nocase");
        var = kit::has_word(argc, argv, 3, "-var");
    }
    if (var) {
        yarelVar* tv = yarelGetVar(interp, argv[1], -1);
        if (!tv) return not_found(interp, argv, argv[1]);
        // Under "-var" both words are variable names. Both are looked up before either type is
        // tested, so a missing variable is an error even when the other one is not plain; two
        // existing variables of which one is not plain give a quiet 0.
        yarelVar* sv = yarelGetVar(interp, argv[2], -1);
        if (!sv) return not_found(interp, argv, argv[2]);
        if (tv->type != YAREL_VAR_AUTO || sv->type != YAREL_VAR_AUTO) {
            kit::set_result(interp, "0");
            return YAREL_OK;
        }
        text = tv->val ? tv->val : "";
        sub = sv->val ? sv->val : "";
    }
    int pos;
    if (last) pos = nocase ? rinstr_nocase(text, sub) : rinstr(text, sub);
    else pos = nocase ? instr_nocase(text, sub) : instr(text, sub);
    kit::set_result_int(interp, pos);
    return YAREL_OK;
}

// Finds the first occurrence, as instr does, but takes no start word and accepts "-var".
int yarelCommandStrstr(yarelInterp* interp, int argc, char** argv, void*) {
    return search_common(interp, argc, argv, false);
}

int yarelCommandRinstr(yarelInterp* interp, int argc, char** argv, void*) {
    return search_common(interp, argc, argv, true);
}

// Runs exactly the same search as rinstr, so a change in the shared worker reaches both commands.
int yarelCommandStrstrr(yarelInterp* interp, int argc, char** argv, void*) {
    return search_common(interp, argc, argv, true);
}

// charcount text set ?-nocase?: "-nocase" only as the third argument.
int yarelCommandCharcount(yarelInterp* interp, int argc, char** argv, void*) {
    const bool nocase = argc > 3 && is_word(argv[3], "-nocase");
    kit::set_result_int(interp,
                        nocase ? count_chars_in_set_nocase(argv[1], argv[2]) : count_chars_in_set(argv[1], argv[2]));
    return YAREL_OK;
}

// ---- Cutting at separators ----

// strto and strtor: text ?set? ?-nocase? ?-var? ?-right|-left?.
int cut_at_set(yarelInterp* interp, int argc, char** argv, bool from_end) {
    const char* text = argv[1];
    const char* set = argc > 2 ? argv[2] : "";
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool var = kit::has_word(argc, argv, 3, "-var");
    // Each command knows only the option that turns it away from its own default side: strto looks
    // for "-right", strtor for "-left". The other word has no effect.
    const bool other_side = kit::has_word(argc, argv, 3, from_end ? "-left" : "-right");
    if (var) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return not_found(interp, argv, argv[1]);
        text = v->type == YAREL_VAR_AUTO && v->val ? v->val : "";
    }
    // An empty set returns the text whole. This differs from a set of which no character is found,
    // which gives an empty result below.
    if (!*set) {
        kit::set_result(interp, text);
        return YAREL_OK;
    }
    int p;
    if (from_end) p = nocase ? strrpos_any_nocase(text, set) : strrpos_any(text, set);
    else p = nocase ? strpos_any_nocase(text, set) : strpos_any(text, set);
    if (p == 0) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // By default strto keeps what comes before the separator and strtor what comes after it; the
    // option swaps the side.
    const bool after = from_end ? !other_side : other_side;
    // Since p is 1-based, text + p is the first character after the separator and p - 1 characters
    // lie before it. In "a/b/c" cut at "/", strto has p = 2 and gives "a", or "b/c" with "-right";
    // strtor has p = 4 and gives "c", or "a/b" with "-left". The separator itself is never part of
    // the result.
    if (after) kit::set_result(interp, text + p);
    else kit::set_result(interp, std::string(text, size_t(p - 1)));
    return YAREL_OK;
}

int yarelCommandStrto(yarelInterp* interp, int argc, char** argv, void*) { return cut_at_set(interp, argc, argv, false); }
int yarelCommandStrtor(yarelInterp* interp, int argc, char** argv, void*) { return cut_at_set(interp, argc, argv, true); }

// The text of stripto and striptor: the word, or with "-var" the value of a
// plain variable. False after a report.
bool strip_text(yarelInterp* interp, int argc, char** argv, const char** text) {
    *text = argv[2];
    if (!kit::has_word(argc, argv, 3, "-var")) return true;
    // The separator is the first word of these two commands, so the variable's name is the second.
    yarelVar* v = yarelGetVar(interp, argv[2], -1);
    if (!v) {
        not_found(interp, argv, argv[2]);
        return false;
    }
    // A variable of another type is an error here, whereas strto and strtor treat it as empty
    // text.
    if (v->type != YAREL_VAR_AUTO) {
        kit::command_error(interp, "%s: Variable '%s', object type %s not handled", argv[0], argv[2],
                           yarelTypeName(v->type));
        return false;
    }
    *text = v->val ? v->val : "";
    return true;
}

// stripto sep text ?-var? ?-nocase? ?-remove?: from the first occurrence on.
int yarelCommandStripto(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text;
    if (!strip_text(interp, argc, argv, &text)) return YAREL_ERROR;
    const char* sep = argv[1];
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool remove = kit::has_word(argc, argv, 3, "-remove");
    const int p = nocase ? instr_nocase(text, sep) : instr(text, sep);
    // Without an occurrence the whole text comes back, not an empty result; striptor does the
    // same.
    if (p == 0) {
        kit::set_result(interp, text);
        return YAREL_OK;
    }
    size_t start = size_t(p - 1);
    const size_t seplen = strlen(sep);
    // By default the result still begins with the separator; "-remove" steps over it. For "k=v"
    // and "=", p is 2 and start is 1, giving "=v"; with "-remove" start becomes 2, giving "v". The
    // length test keeps start from passing the terminator.
    if (remove && strlen(text) - start >= seplen) start += seplen;
    kit::set_result(interp, text + start);
    return YAREL_OK;
}

// striptor sep text ?-var? ?-nocase? ?-remove?: up to the last occurrence.
int yarelCommandStriptor(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text;
    if (!strip_text(interp, argc, argv, &text)) return YAREL_ERROR;
    const char* sep = argv[1];
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const bool remove = kit::has_word(argc, argv, 3, "-remove");
    const size_t len = strlen(text), seplen = strlen(sep);
    // Both tests protect the unsigned subtraction in the loop and the compare: a separator longer
    // than the text would wrap len - seplen. An empty separator also skips the search and returns
    // the whole text.
    if (seplen > 0 && seplen <= len) {
        // The decrement sits in the condition so that the unsigned index can reach 0 and still end
        // the loop. For "a.b.c" and "." it starts from 5, tests i = 4 first and matches at i = 3.
        for (size_t i = len - seplen + 1; i-- > 0;) {
            if (compare_n(text + i, sep, seplen, nocase) != 0) continue;
            // Here n is the length kept. With the match at i = 3 in "a.b.c" it is 4, giving
            // "a.b.", or 3 with "-remove", giving "a.b".
            const size_t n = remove ? i : i + seplen;
            // Reached only with "-remove" when the last occurrence opens the text. Nothing would
            // be left, so the loop ends and the text is returned whole.
            if (n == 0) break;
            kit::set_result(interp, std::string(text, n));
            return YAREL_OK;
        }
    }
    kit::set_result(interp, text);
    return YAREL_OK;
}

// extract text set ?default? ?-var? ?-nocase? ?-offset n?: the leading run of
// characters of the set, from the offset on.
int yarelCommandExtract(yarelInterp* interp, int argc, char** argv, void*) {
    const char* text = argv[1];
    const char* set = argv[2];
    // A fourth word that begins with "-" is taken as an option, so a default cannot begin with
    // that character.
    const char* fallback = argc > 3 && argv[3][0] != '-' ? argv[3] : "";
    int var = 0, nocase = 0;
    const char* offset_word = nullptr;
    const kit::Option options[] = {
        {"-var", &var, nullptr},
        {"-nocase", &nocase, nullptr},
        {"-offset", nullptr, &offset_word},
    };
    // An -offset without a word after it is passed over.
    kit::scan_options(argc, argv, 3, options, std::size(options), nullptr, 0, nullptr);
    int64_t offset = offset_word ? kit::read_atol(offset_word) : 0;
    if (var) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return not_found(interp, argv, argv[1]);
        text = v->val ? v->val : "";
    }
    const int64_t len = int64_t(strlen(text));
    // An offset past the end is held at the terminator; the run is then empty and the default is
    // returned.
    offset = kit::clamp64(offset, 0, len);
    // One flag for each byte value makes the test of a character a single lookup, however long the
    // set is. The casts to unsigned char keep bytes above 127 from becoming negative indexes.
    bool member[256] = {};
    for (const char* s = set; *s; ++s) {
        member[(unsigned char)*s] = true;
        if (nocase) {
            // Both cases of a letter go into the table, so the text can be tested without folding
            // it.
            member[(unsigned char)to_upper_ascii(*s)] = true;
            member[(unsigned char)to_lower_ascii(*s)] = true;
        }
    }
    const char* from = text + offset;
    size_t n = 0;
    while (from[n] && member[(unsigned char)from[n]]) ++n;
    // For "123abc" with the digits as the set, the run is "123". With "-offset 3" it starts at
    // "a", n stays 0 and the default is used.
    if (n == 0) kit::set_result(interp, fallback);
    else kit::set_result(interp, std::string(from, n));
    return YAREL_OK;
}

// content text open close ?-var name?: the text between a delimiter and its
// partner.
int yarelCommandContent(yarelInterp* interp, int argc, char** argv, void*) {
    // The three words are unescaped in place before "-var" is considered, so escapes in a
    // variable's value are left as they are.
    yarelUnescapeString(argv[1]);
    yarelUnescapeString(argv[2]);
    yarelUnescapeString(argv[3]);
    const char* text = argv[1];
    // The first -var with a word after it counts.
    for (int i = 4; i + 1 < argc; ++i) {
        if (!is_word(argv[i], "-var")) continue;
        yarelVar* v = yarelGetVar(interp, argv[i + 1], -1);
        if (!v) return not_found(interp, argv, argv[i + 1]);
        text = v->val ? v->val : "";
        break;
    }
    // A single character cannot hold both an opening and a closing delimiter.
    if (strlen(text) <= 1) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    const char open = argv[2][0], close = argv[3][0];
    // strchr given a zero byte would find the terminator, so an empty opening word must be caught
    // before the call.
    const char* at = open ? strchr(text, open) : nullptr;
    if (!at || !close) {
        kit::set_result(interp, argv[1]);
        return YAREL_OK;
    }
    // Brackets go through the matcher, which starts at the opening one. Other delimiters, such as
    // quotes, have no nesting and end at the first closing character.
    if (strchr("[]{}()", open)) {
        const int partner = find_matching_bracket(at, open, close);
        if (partner <= 2) {
            kit::set_result(interp, argv[1]);
            return YAREL_OK;
        }
        // The partner's position counts from the opening bracket as 1, so partner - 2 characters
        // lie between them: in "(ab)" it is 4 and 2 characters are taken.
        kit::set_result(interp, std::string(at + 1, size_t(partner - 2)));
        return YAREL_OK;
    }
    // The search starts one past the opening delimiter, so the same character can serve as both.
    // Two adjacent quotes give an empty result.
    const char* end = strchr(at + 1, close);
    if (!end) {
        kit::set_result(interp, argv[1]);
        return YAREL_OK;
    }
    kit::set_result(interp, std::string(at + 1, size_t(end - at - 1)));
    return YAREL_OK;
}

}  // namespace

// ---- Taking parts (also run by `string`) ----

namespace {

// The text of left and right: with four or more words the last must be
// "-var" and the text argument names a plain variable; else the result is
// empty. False when the command is over.
bool part_text(yarelInterp* interp, int argc, char** argv, const char** text, int* status) {
    *text = argv[1];
    if (argc < 4) return true;
    if (!is_word(argv[argc - 1], "-var")) {
        kit::set_result(interp, "");
        *status = YAREL_OK;
        return false;
    }
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v) {
        *status = not_found(interp, argv, argv[1]);
        return false;
    }
    *text = v->type == YAREL_VAR_AUTO && v->val ? v->val : "";
    return true;
}

// The worker of left and right. When part_text returns false it has already set the result or
// reported, so its status is passed on untouched.
int take_part(yarelInterp* interp, int argc, char** argv, bool from_right) {
    const char* text;
    int status = YAREL_OK;
    if (!part_text(interp, argc, argv, &text, &status)) return status;
    const int64_t count = kit::read_atol(argv[2]);
    const int64_t len = int64_t(strlen(text));
    // This test comes first so that the branches below can rely on count being less than len;
    // neither the pointer nor the copied length can then leave the text. For "hello" and 2, left
    // copies "he" and right starts at offset 3, giving "lo". Negative counts give an empty result.
    if (count >= len) kit::set_result(interp, text);
    else if (count < 1) kit::set_result(interp, "");
    else if (from_right) kit::set_result(interp, text + (len - count));
    else kit::set_result(interp, std::string(text, size_t(count)));
    return YAREL_OK;
}

}  // namespace

// left text count ?-var?
int yarelCommandLeft(yarelInterp* interp, int argc, char** argv, void*) { return take_part(interp, argc, argv, false); }

// right text count ?-var?
int yarelCommandRight(yarelInterp* interp, int argc, char** argv, void*) { return take_part(interp, argc, argv, true); }

// mids text start ?length? ?-var?: length characters from the 1-based start;
// a start of 0 or below counts from the first character.
int yarelCommandMids(yarelInterp* interp, int argc, char** argv, void*) {
    const bool var = argc >= 4 && is_word(argv[argc - 1], "-var");
    // A closing "-var" is taken out of the word count, so that "mids name 2 -var" is not read as
    // having a length.
    const int words = var ? argc - 1 : argc;
    const char* text = argv[1];
    if (var) {
        yarelVar* v = kit::find_plain_var(interp, argv[1]);
        text = v ? v->val : nullptr;
    }
    // A missing variable, one that is not plain and an empty text all end here as an error, unlike
    // in left and right, where empty text is a valid input.
    if (!text || !*text) return kit::command_error(interp, "%s %s: Improper argument", argv[0], argv[1]);
    const int64_t len = int64_t(strlen(text));
    const int64_t start = kit::read_atol(argv[2]);
    if (start > len) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // The number of characters from start to the end, used when no length is given. For "hello"
    // and start 2 it is 4.
    const int64_t d = len - start + 1;
    int64_t count = words > 3 ? kit::read_atol(argv[3]) : d;
    count = kit::clamp64(count, 0, d);
    const int64_t from = start < 1 ? 0 : start - 1;
    // With a start below 1, d is larger than the text: start 0 in "hello" gives d = 6 while from
    // is 0. This second limit brings count back to 5, so the copy stays inside the text.
    count = std::min(count, len - from);
    kit::set_result(interp, std::string(text + from, size_t(count)));
    return YAREL_OK;
}

// match ?-nocase? pattern text: the first word not beginning with "-" is the
// pattern, the next one the text.
int yarelCommandMatch(yarelInterp* interp, int argc, char** argv, void*) {
    int pattern = -1, text = -1;
    bool nocase = false;
    for (int i = 1; i < argc; ++i) {
        // Words beginning with "-" before the pattern are passed over, and only "-nocase" among
        // them has an effect. An empty word counts as a pattern.
        if (pattern < 0 && argv[i][0] != '-') {
            pattern = i;
            if (i + 1 < argc) text = i + 1;
            // The text is skipped without being looked at, so it may begin with "-" and is never
            // taken for an option. Options after it are still seen.
            ++i;
            continue;
        }
        if (is_word(argv[i], "-nocase")) nocase = true;
    }
    // The table's minimum of three words does not ensure a text: in "match -nocase abc" the
    // pattern is the last word.
    if (text < 0) return yarelArityError(interp, argc, argv);
    kit::set_result_bool(interp, wildcard_match(argv[text], argv[pattern], nocase ? 1 : 0) != 0);
    return YAREL_OK;
}

// slice text stop ?stop ...?: each line cut at column stops into a list.
int yarelCommandSlice(yarelInterp* interp, int argc, char** argv, void*) {
    std::vector<int32_t> stops;
    for (int i = 2; i < argc; ++i) {
        const int32_t s = kit::read_atol(argv[i]);
        // Stops may not decrease, because the scan of a line moves through them in one direction
        // and never goes back.
        if (!stops.empty() && s < stops.back())
            return kit::command_error(interp, "%s: stop value %d out of sequence", argv[0], s);
        stops.push_back(s);
    }
    if (stops.empty()) {
        kit::set_result(interp, argv[1]);
        return YAREL_OK;
    }
    std::string out, field;
    // Ends the current field: trailing blanks go, a field with a blank or tab inside is braced so
    // that it stays one list element, and a separating blank follows. An empty field leaves "{}"
    // or nothing, as the argument says. The buffer is cleared for the next field.
    auto add_field = [&](bool braces_for_empty) {
        size_t n = field.size();
        while (n > 0 && field[n - 1] == ' ') --n;
        field.resize(n);
        if (field.empty()) {
            if (braces_for_empty) out += "{} ";
        } else if (field.find_first_of(" \t") != std::string::npos) {
            out += '{';
            out += field;
            out += "} ";
        } else {
            out += field;
            out += ' ';
        }
        field.clear();
    };
    int64_t column = 0;
    size_t next = 0;  // index of the next stop on this line
    for (const char* p = argv[1]; *p; ++p) {
        const char c = *p;
        // A newline ends the field and restarts both the column and the stops, so every line is
        // cut at the same columns.
        if (c == '\n') {
            add_field(false);
            column = 0;
            next = 0;
            continue;
        }
        // Columns count carriage returns and dropped leading blanks too, so stops refer to places
        // in the original line and not in the stored field. With stops 4 and 6, "ab  cd" gives the
        // list "ab cd".
        ++column;
        const bool leading_blank = field.empty() && command_util::is_blank(c);
        if (c != '\r' && !leading_blank) field.push_back(c);
        if (next < stops.size() && column == stops[next] && !leading_blank) {
            add_field(true);
            ++next;
        }
    }
    if (next < stops.size()) add_field(false);
    // Each element was followed by a blank; the one after the last is removed here.
    size_t n = out.size();
    while (n > 0 && out[n - 1] == ' ') --n;
    out.resize(n);
    kit::set_result(interp, out);
    return YAREL_OK;
}

namespace {

// ---- Line wrapping ----

// wrap text ?width? ?eol? ?-wordwrap? ?-crlf? ?-indent n?
int yarelCommandWrap(yarelInterp* interp, int argc, char** argv, void*) {
    int64_t width = 80;
    std::string eol = "\r\n";
    bool wordwrap = false, crlf = false;
    int64_t indent = 0;
    int indent_value = -1;  // index of the word read as the indent
    // The position of the indent's word is kept, so the scan is by hand.
    for (int i = 2; i < argc; ++i) {
        if (is_word(argv[i], "-wordwrap")) wordwrap = true;
        else if (is_word(argv[i], "-crlf")) crlf = true;
        else if (is_word(argv[i], "-indent") && i + 1 < argc) {
            indent = kit::read_atol(argv[++i]);
            if (indent < 0) indent = 0;
            // Remembered so that the number is not mistaken for the line ending when it stands in
            // the fourth place.
            indent_value = i;
        }
    }
    if (argc > 2 && argv[2][0] != '-') {
        width = kit::read_atol(argv[2]);
        if (width < 1) width = 1;
    }
    // In "wrap text -indent 4" the fourth word is "4" and does not begin with "-". Without the
    // index test it would replace the line ending.
    if (argc > 3 && argv[3][0] != '-' && indent_value != 3) eol = argv[3];
    if (indent >= width) return kit::command_error(interp, "%s: Error: Indent >= wrap width", argv[0]);

    const std::string pad(size_t(indent), ' ');
    // Lines after the first begin with the padding, so they have less room for text. With width 20
    // and indent 4 they take 16 characters, 20 in all. The indent check above keeps this at 1 or
    // more.
    const int64_t later_width = std::max<int64_t>(1, width - indent);
    const char* text = argv[1];
    std::string out;
    // Only an estimate that saves reallocations; the string still grows if more breaks are needed.
    out.reserve(strlen(text) + strlen(text) / size_t(later_width) * (eol.size() + pad.size()) + 16);

    if (!wordwrap) {
        int64_t count = 0;
        for (const char* p = text; *p; ++p) {
            // The break is made when a further character arrives, not when the line fills up, so a
            // text that exactly fills its last line gets no line ending after it. With width 3,
            // "abcdef" becomes "abc", the line ending and "def". Line breaks already in the text
            // count as ordinary characters in this mode.
            if (count >= width) {
                out += eol;
                out += pad;
                width = later_width;
                count = 0;
            }
            out.push_back(*p);
            ++count;
        }
        kit::set_result(interp, out);
        return YAREL_OK;
    }

    // Text not yet written out. Holding it back lets a break go to an earlier blank and carry the
    // word after it to the next line.
    std::string line;
    int64_t count = 0;  // characters since the line began or since its last CR or LF
    auto recount = [&]() {
        const size_t cut = line.find_last_of("\r\n");
        count = int64_t(cut == std::string::npos ? line.size() : line.size() - cut - 1);
    };
    for (const char* p = text; *p; ++p) {
        if (count >= width) {
            // A blank at index 0 is no place to break, since nothing would stand before it; such a
            // line is written out whole, as is one without blanks.
            const size_t at = line.size() > 1 ? line.find_last_of(" \t") : std::string::npos;
            if (at != std::string::npos && at > 0) {
                // The run of blanks at the break is dropped and the rest is carried over. With
                // width 5, "aa bb cc" holds "aa bb" when the next blank arrives: "aa" is written,
                // "bb" stays, and the text ends as "bb cc" on the second line.
                out.append(line, 0, at);
                out += eol;
                size_t rest = at + 1;
                while (rest < line.size() && command_util::is_blank(line[rest])) ++rest;
                line.erase(0, rest);
            } else {
                out += line;
                out += eol;
                line.clear();
            }
            // The padding goes straight to the output and not into line, so it is neither counted
            // nor searched for a blank.
            out += pad;
            width = later_width;
            // The carried text may hold line breaks of its own, so the count must be taken again
            // from the last of them.
            recount();
        }
        const char c = *p;
        if (c == '\r' || c == '\n') {
            if (crlf && count < width) {
                // A CR LF pair is consumed as one break. After the step p stands on the LF, which
                // the next test checks; a CR alone adds nothing to the line in this mode.
                if (c == '\r' && p[1] == '\n') ++p;
                if (c == '\n' || *p == '\n') line += " \r\n";
            } else {
                line.push_back(c);
            }
            count = 0;
            continue;
        }
        line.push_back(c);
        ++count;
    }
    // The last line has not reached its width, or no character followed it, so it is written
    // without a line ending.
    out += line;
    kit::set_result(interp, out);
    return YAREL_OK;
}

// ---- Changing variables ----

// mid varname text position ?length?: overwrites part of a variable; the
// value never grows.
int yarelCommandMid(yarelInterp* interp, int argc, char** argv, void*) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v) return not_found(interp, argv, argv[1]);
    if (v->type != YAREL_VAR_AUTO)
        return kit::command_error(interp, "%s: Can't assign to variable %s of type %s", argv[0], argv[1],
                                  yarelTypeName(v->type));
    int64_t position = kit::read_atol(argv[3]);
    if (position < 1) position = 1;
    const int64_t vlen = v->val ? int64_t(strlen(v->val)) : 0;
    // Position is at least 1 by now, so an absent or empty value always stops here. The copy below
    // can therefore rely on v->val being present.
    if (position > vlen)
        return kit::command_error(interp, "%s: Bounds error. Insert position %d in string length %d", argv[0],
                                  int32_t(position), int32_t(vlen));
    const char* text = argv[2];
    const int64_t tlen = int64_t(strlen(text));
    // Limits the copy to the characters from position to the end. For "abcdef", position 5 and
    // "XYZ" this is 6 - 5 + 1 = 2, so the value becomes "abcdXY" and the result is 2.
    int64_t count = std::min(tlen, vlen - position + 1);
    // The length word can only shorten the copy. Zero or a negative number leaves the variable and
    // the result untouched.
    if (argc > 4) count = std::min<int64_t>(count, kit::read_atol(argv[4]));
    if (count < 1) return YAREL_OK;
    memcpy(v->val + position - 1, text, size_t(count));
    kit::value_changed(v);
    kit::set_result_int(interp, count);
    return YAREL_OK;
}

// chomp varname ?length? ?-leave?: the leading token cut off a variable.
int yarelCommandChomp(yarelInterp* interp, int argc, char** argv, void*) {
    const bool leave = kit::has_word(argc, argv, 2, "-leave");
    // Zero asks for the token up to the next blank, a negative number for the whole value, and a
    // positive one for that many characters at most.
    const int32_t length = argc > 2 && !is_word(argv[2], "-leave") ? kit::read_atol(argv[2]) : 0;
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v || v->type != YAREL_VAR_AUTO || v->is_constant) {
        kit::command_error(interp, "%s: Variable '%s' is invalid", argv[0], argv[1]);
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    char* val = v->val;
    if (!val || !*val) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    size_t vlen = strlen(val);
    size_t token;
    bool moved = false;
    if (length == 0) {
        size_t skip = 0;
        while (skip < vlen && is_blank_char(val[skip])) ++skip;
        if (skip) {
            // The ranges overlap, hence memmove, and the extra 1 carries the terminator along.
            // This happens even with "-leave": "  one two" gives "one" and the variable keeps "one
            // two".
            memmove(val, val + skip, vlen - skip + 1);
            vlen -= skip;
            moved = true;
        }
        token = 0;
        while (token < vlen && !is_blank_char(val[token])) ++token;
    } else if (length < 0) {
        token = vlen;
    } else {
        token = std::min(vlen, size_t(length));
    }
    // The token must be copied out before the move below overwrites it. Without "-leave", "one
    // two" gives "one" and leaves " two"; the next call skips that blank.
    kit::set_result(interp, std::string(val, token));
    if (!leave && token) {
        memmove(val, val + token, vlen - token + 1);
        moved = true;
    }
    if (moved) kit::value_changed(v);
    yarelSyncLinks(v);
    return YAREL_OK;
}

// trim text ?set? ?-var?: without a set, tab, LF, CR and blank go.
int yarelCommandTrim(yarelInterp* interp, int argc, char** argv, void*) {
    const bool var = kit::has_word(argc, argv, 2, "-var");
    const char* set = argc > 2 && argv[2][0] ? argv[2] : "\t\n\r ";
    if (var) {
        yarelVar* v = yarelGetVar(interp, argv[1], -1);
        if (!v) return not_found(interp, argv, argv[1]);
        // Only a plain variable's text is trimmed: the value of any other
        // kind is a marker or an address that must stay as it is.
        if (v->type == YAREL_VAR_AUTO && v->val) {
            ltrim_set(v->val, set);
            rtrim_set(v->val, set);
            kit::value_changed(v);
        }
        // With "-var" the result is the variable's name; the trimmed text is found only in the
        // variable.
        kit::set_result(interp, argv[1]);
        return YAREL_OK;
    }
    ltrim_set(argv[1], set);
    rtrim_set(argv[1], set);
    kit::set_result(interp, argv[1]);
    return YAREL_OK;
}

// The variable of trimprefix and trimsuffix; null after the report.
yarelVar* affix_var(yarelInterp* interp, char** argv) {
    yarelVar* v = yarelGetVar(interp, argv[1], -1);
    if (!v) kit::command_error(interp, "%s: %s not found", argv[0], argv[1]);
    return v;
}

// trimprefix varname prefix ?-nocase?
int yarelCommandTrimprefix(yarelInterp* interp, int argc, char** argv, void*) {
    yarelVar* v = affix_var(interp, argv);
    if (!v) return YAREL_ERROR;
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const char* prefix = argv[2];
    const size_t plen = strlen(prefix);
    // An empty prefix matches, removes nothing and gives 0, the same answer as no match.
    if (v->type != YAREL_VAR_AUTO || !v->val || compare_n(v->val, prefix, plen, nocase) != 0) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    memmove(v->val, v->val + plen, strlen(v->val + plen) + 1);
    kit::value_changed(v);
    yarelSyncLinks(v);
    // The result is the number of characters removed, whereas trimsuffix gives the length that
    // remains.
    kit::set_result_int(interp, int32_t(plen));
    return YAREL_OK;
}

// trimsuffix varname suffix ?-nocase?
int yarelCommandTrimsuffix(yarelInterp* interp, int argc, char** argv, void*) {
    yarelVar* v = affix_var(interp, argv);
    if (!v) return YAREL_ERROR;
    const bool nocase = kit::has_word(argc, argv, 3, "-nocase");
    const char* suffix = argv[2];
    const size_t slen = strlen(suffix);
    if (v->type != YAREL_VAR_AUTO || !v->val) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    const size_t vlen = strlen(v->val);
    // An empty suffix changes nothing and answers with the full length, in line with the remaining
    // length returned below.
    if (slen == 0) {
        kit::set_result_int(interp, int32_t(vlen));
        return YAREL_OK;
    }
    // The length is tested first, because vlen - slen is unsigned and would wrap for a suffix
    // longer than the value.
    if (vlen < slen || compare_n(v->val + vlen - slen, suffix, slen, nocase) != 0) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    // Moving the terminator is enough to cut the end. "photo.gif" without ".gif" ends at 9 - 4 =
    // 5, and 5 is the result.
    v->val[vlen - slen] = 0;
    kit::value_changed(v);
    yarelSyncLinks(v);
    kit::set_result_int(interp, int32_t(vlen - slen));
    return YAREL_OK;
}

// replacechar varname from to ?-mask?: characters of a variable or an array
// element replaced or deleted in place, in one pass.
int yarelCommandReplacechar(yarelInterp* interp, int argc, char** argv, void*) {
    const char* name = argv[1];
    // An empty last word gives a zero byte here, which means that matching characters are deleted
    // instead of replaced.
    const char to = argv[3][0];
    bool member[256] = {};
    // With "-mask" every character of the word is matched, otherwise only its first. An empty word
    // leaves the table clear and nothing is changed.
    if (argc > 4 && is_word(argv[4], "-mask")) {
        for (const char* s = argv[2]; *s; ++s) member[(unsigned char)*s] = true;
    } else if (argv[2][0]) {
        member[(unsigned char)argv[2][0]] = true;
    }
    char* target = nullptr;
    yarelVar* var = nullptr;
    if (const char* open = strchr(name, '(')) {
        yarelVar* arr = yarelGetArrayVarOfRef(interp, name);
        const int close = find_matching_bracket(open, '(', ')');
        char* value = nullptr;
        // The closing bracket's position counts from the opening one as 1, so 3 is the least that
        // leaves a subscript: in "a(x)" it is 3 and close - 2 gives one character.
        if (arr && arr->type == YAREL_VAR_ARRAY && arr->table && close >= 3) {
            const std::string subscript(open + 1, size_t(close - 2));
            arr->table->find_linear(subscript.c_str(), &value, 0);
        }
        if (!value) {
            kit::command_error(interp, "%s: Error processing array element '%s'", argv[0], name);
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
        // This points at the element's own value, so the loop below edits the array directly. The
        // text can only keep its length or shrink, so it needs no new storage.
        target = value;
    } else {
        var = yarelGetVar(interp, name, -1);
        if (!var) return kit::command_error(interp, "%s: '%s' not found", argv[0], name);
        if (var->type != YAREL_VAR_AUTO)
            return kit::command_error(interp, "%s: Variable '%s' is not a string", argv[0], name);
        target = var->val;
    }
    int64_t count = 0;
    if (target) {
        // The writer never gets ahead of the reader, since each character read writes one or none;
        // that makes one pass in the same buffer possible. Deleting "-" from "a-b-c" leaves "abc"
        // with a count of 2. A variable without a value skips the loop and gives 0.
        char* w = target;
        for (const char* r = target; *r; ++r) {
            if (!member[(unsigned char)*r]) {
                *w++ = *r;
                continue;
            }
            ++count;
            if (to) *w++ = to;
        }
        *w = 0;
    }
    // Null on the array path, where no plain variable was edited.
    if (var) kit::value_changed(var);
    kit::set_result_int(interp, int32_t(count));
    return YAREL_OK;
}

// ---- Splitting ----

// chartok text delimiters arrayname ?-nocase?: at runs of delimiters.
int yarelCommandChartok(yarelInterp* interp, int argc, char** argv, void*) {
    const bool nocase = kit::has_word(argc, argv, 4, "-nocase");
    Pieces pieces;
    pieces.count = split_by_chars(argv[1], &pieces.items, argv[2], nocase ? 1 : 0);
    // The result is the number of elements stored, which is below the number of pieces if a store
    // was refused.
    kit::set_result_int(interp, store_pieces(interp, argv[3], pieces));
    return YAREL_OK;
}

// strtok text separator arrayname ?-nocase?: at a separator text, empty
// fields dropped.
int yarelCommandStrtok(yarelInterp* interp, int argc, char** argv, void*) {
    const bool nocase = argc > 4 && is_word(argv[4], "-nocase");
    Pieces pieces;
    pieces.count = nocase ? split_by_string_nocase(argv[1], &pieces.items, argv[2])
                          : split_by_string(argv[1], &pieces.items, argv[2], 0);
    kit::set_result_int(interp, store_pieces(interp, argv[3], pieces));
    return YAREL_OK;
}

// strsplit text ?separator? ?varname?: the pieces as a list.
int yarelCommandStrsplit(yarelInterp* interp, int argc, char** argv, void*) {
    const char* sep = argc > 2 ? argv[2] : "{}\" ";
    Pieces pieces;
    pieces.count = split_by_string(argv[1], &pieces.items, sep, 0);
    if (pieces.count == 0) return YAREL_ERROR;
    std::string list;
    for (int i = 0; i < pieces.count; ++i) {
        const char* piece = pieces.items[i] ? pieces.items[i] : "";
        if (i) list.push_back(' ');
        // Braces keep a piece with a blank in it together as one list element; other pieces are
        // added as they are.
        if (strchr(piece, ' ')) {
            list.push_back('{');
            list += piece;
            list.push_back('}');
        } else {
            list += piece;
        }
    }
    // With a fourth word the list goes into that variable as well as into the result.
    if (argc > 3) set_var(interp, argv[3], list.c_str(), 0);
    kit::set_result(interp, list);
    return YAREL_OK;
}

}  // namespace

// The number after each handler matches the words, command name included, that the handler reads
// without checking: content uses argv[3] and has 4. A handler that starts to rely on a further
// word needs a higher number or its own test of argc. The null row marks the end.
const yarelCommandSpec yarelTextSearchCommands[] = {
    {"charcount", yarelCommandCharcount, 3, -1},
    {"chartok", yarelCommandChartok, 4, -1},
    {"chomp", yarelCommandChomp, 2, -1},
    {"content", yarelCommandContent, 4, -1},
    {"extract", yarelCommandExtract, 3, -1},
    {"instr", yarelCommandInstr, 3, -1},
    {"left", yarelCommandLeft, 3, -1},
    {"match", yarelCommandMatch, 3, -1},
    {"mid", yarelCommandMid, 4, -1},
    {"mids", yarelCommandMids, 3, -1},
    {"replacechar", yarelCommandReplacechar, 4, -1},
    {"right", yarelCommandRight, 3, -1},
    {"rinstr", yarelCommandRinstr, 2, -1},
    {"slice", yarelCommandSlice, 2, -1},
    {"strchr", yarelCommandStrchr, 3, -1},
    {"stripto", yarelCommandStripto, 3, -1},
    {"striptor", yarelCommandStriptor, 3, -1},
    {"strsplit", yarelCommandStrsplit, 2, -1},
    {"strstr", yarelCommandStrstr, 2, -1},
    {"strstrr", yarelCommandStrstrr, 2, -1},
    {"strto", yarelCommandStrto, 2, -1},
    {"strtok", yarelCommandStrtok, 4, -1},
    {"strtor", yarelCommandStrtor, 2, -1},
    {"trim", yarelCommandTrim, 2, -1},
    {"trimprefix", yarelCommandTrimprefix, 3, -1},
    {"trimsuffix", yarelCommandTrimsuffix, 3, -1},
    {"wrap", yarelCommandWrap, 2, -1},
    {nullptr, nullptr},
};
