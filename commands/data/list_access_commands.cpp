// The read-only list commands: counting (llength, lcount, is_list), element
// access (lindex, lrange), searching (lsearch, in, ni), random choice (lrand)
// and the argument tests all and any. Each command splits its list with the
// splitter it is defined with; the splitters differ on quotes, brackets and
// empty elements, and scripts see the difference.
#include "commands/data/list_access_commands.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/data/data_state.h"
#include "commands/data/list_elements.h"
#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "support/random.h"
#include "support/strings.h"

namespace {

using list_elements::Elements;


// The index last drawn by lrand -norepeat, shared by every list.
int32_t& lrand_last_index = yarelDataState.lrand_last_index;

// Redraws of lrand -norepeat before it gives up and keeps the last draw.
const int32_t kNoRepeatDraws = 10000000;

// True when word begins with the three letters "end" (letter case folded
// with nocase).
bool starts_with_end(const char* word, bool nocase) {
    if (!word || strlen(word) < 3) return false;
    if (!nocase) return strncmp(word, "end", 3) == 0;
    const char head[4] = {word[0], word[1], word[2], '\0'};
    return kit::equals_nocase(head, "end");
}

// The first index of an lindex word: digits, signs and at most one point.
bool is_index_text(const char* text) {
    int points = 0;
    for (const char* p = text; *p; p++) {
        if (*p == '.') {
            if (++points > 1) return false;
        } else if (!(*p >= '0' && *p <= '9') && *p != '+' && *p != '-') {
            return false;
        }
    }
    return true;
}

int quote_line_end_error(yarelInterp* interp, const char* command) {
    yarelReportError(interp, "%s: List element in quotes followed by \"\\r\\n\" instead of space\r\n", command);
    kit::set_result(interp, "0");
    return YAREL_ERROR;
}

// Cuts the outermost pair of braces out of text, in place: from the first
// "{" to the last brace character after it, when that one is a "}".
void yarelStripOuterBraces(char* text) {
    if (!text) return;
    char* open = strchr(text, '{');
    if (!open) return;
    char* last = nullptr;
    for (char* p = open + 1; *p; p++)
        if (*p == '{' || *p == '}') last = p;
    if (!last || *last != '}') return;
    *last = '\0';
    memmove(text, open + 1, strlen(open + 1) + 1);
}

// Plain lists from this length on are counted without an index.
constexpr size_t kCountWithoutIndexFrom = 4096;

int yarelCommandLLength(yarelInterp* interp, int, char** argv, void*) {
    // A plain list's count is kept with it. A long one is not indexed for
    // the count alone (its index is as large as most of its text; lindex
    // builds it when an element is read); a short one is indexed as any
    // list read as a whole word, which costs little.
    size_t plain_len = 0;
    int64_t plain_count = 0;
    const bool plain = yarelPlainList(argv[1], &plain_len, &plain_count);
    if (plain && plain_len >= kCountWithoutIndexFrom) {
        kit::set_result_int(interp, static_cast<long>(plain_count));
        return YAREL_OK;
    }
    const yarelListIndex* index = yarelCachedListIndex(argv[1]);
    const int64_t count = index ? index->count : plain ? plain_count : yarelListLength(argv[1]);
    kit::set_result_int(interp, static_cast<long>(count));
    return YAREL_OK;
}

int yarelCommandLCount(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    char* text = argv[1];
    if (kit::has_word(argc, argv, 2, "-var")) {
        yarelVar* var = yarelGetVar(interp, argv[1], -1);
        if (!var || !var->val) return kit::command_error(interp, "%s: Value not found", argv[0]);
        text = var->val;
        yarelValueChanged(text);
    }
    rtrim_set(text, " \t\r\n");
    kit::set_result_int(interp, TclTokenised3(text, nullptr, 1));
    return YAREL_OK;
}

int yarelCommandIsList(yarelInterp* interp, int argc, char** argv, void* privdata) {
    int status = yarelCommandLCount(interp, argc, argv, privdata);
    if (status != YAREL_OK) return status;
    kit::set_result_bool(interp, kit::read_atol(yarelResultText(interp)) > 0);
    return YAREL_OK;
}

// One element of a list text as yarelSplitList gives it (with empty
// elements kept), read without storing the others: the count of elements,
// the newline-after-quote flag and the element at want (when there is one).
struct PickedElement {
    int32_t want = -1;
    int32_t count = 0;
    int quote_line_end = 0;
    std::string element;
};

void pick_from(const char* text, PickedElement& p) {
    yarelListWalk walk(text);
    while (walk.next()) {
        if (p.count == p.want) p.element.assign(walk.data(), walk.length());
        p.count++;
    }
    p.quote_line_end = walk.newline_after_quote() ? 1 : 0;
}

// Element index of the plain list of count elements in the len bytes at
// text (see yarelPlainList): one blank ends each element, so the element is
// found by counting blanks from the nearer end.
std::string_view plain_element(const char* text, size_t len, int64_t count, int64_t index) {
    const std::string_view all(text, len);
    if (index <= count / 2) {
        size_t from = 0;
        for (int64_t k = 0; k < index; ++k) from = all.find(' ', from) + 1;
        const size_t to = all.find(' ', from);
        return all.substr(from, (to == std::string_view::npos ? len : to) - from);
    }
    size_t to = len;
    for (int64_t k = count - 1; k > index; --k) to = all.rfind(' ', to - 1);
    const size_t blank = all.rfind(' ', to - 1);
    const size_t from = blank == std::string_view::npos ? 0 : blank + 1;
    return all.substr(from, to - from);
}

// lindex with an "end" form as its first index: only that word counts.
int lindex_end(yarelInterp* interp, char** argv) {
    Elements list;
    int quote_line_end = 0;
    const yarelListIndex* cached = yarelCachedListIndex(argv[1]);
    if (cached) {
        quote_line_end = cached->quote_line_end;
        list.count = cached->count;
    } else {
        list.count = yarelSplitList(argv[1], &list.items, &quote_line_end, 0, 1);
    }
    if (quote_line_end) return quote_line_end_error(interp, argv[0]);
    if (list.count <= 0) {
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    int32_t index = list.count - 1;
    if (argv[2][3] == '-') {
        int32_t back = kit::read_atol(argv[2] + 4);
        if (back > 0) {
            if (back > index) {
                kit::set_result(interp, "");
                return YAREL_OK;
            }
            index -= back;
        }
    }
    if (cached) yarelSetResult(interp, cached->at(index), static_cast<int>(cached->length(index)));
    else kit::set_result(interp, list.at(index));
    return YAREL_OK;
}

int lindex_path(yarelInterp* interp, int argc, char** argv) {
    // While the path has not left the list itself, its elements may come
    // from the index kept with the value, or, for one index into a plain
    // list that has no index (a copy of its text), from the text itself.
    // A copy of a plain list (a link's text, say) is read through the index
    // of the list's own block rather than given one of its own.
    const yarelListIndex* top = yarelFoundListIndex(argv[1]);
    size_t plain_len = 0;
    int64_t plain_count = 0;
    const bool plain = !top && yarelPlainList(argv[1], &plain_len, &plain_count);
    if (!top && !plain) top = yarelCachedListIndex(argv[1]);
    if (top || plain) {
        const int64_t count = top ? top->count : plain_count;
        Elements indexes;
        indexes.count = yarelSplitList(argv[2], &indexes.items, nullptr, 0, 1);
        if (indexes.count > 0 && is_index_text(indexes.at(0)) && count > 1) {
            if (top && top->quote_line_end) return quote_line_end_error(interp, argv[0]);
            int32_t index = kit::read_atol(indexes.at(0));
            if (index < 0 || index >= count) {
                kit::set_result(interp, "");
                return YAREL_OK;
            }
            if (argc == 3 && indexes.count == 1) {
                const yarelListIndex* found = top ? top : yarelPlainListIndex(argv[1]);
                if (found) {
                    yarelSetResult(interp, found->at(index), static_cast<int>(found->length(index)));
                } else {
                    const std::string_view e = plain_element(argv[1], plain_len, count, index);
                    yarelSetResult(interp, e.data(), static_cast<int>(e.size()));
                }
                return YAREL_OK;
            }
        }
    }
    // The text the path has reached: the list itself until the first step
    // leaves it (read in place, never copied), then the element held here.
    const char* current = argv[1];
    std::string held;
    for (int w = 2; w < argc; w++) {
        Elements indexes;
        indexes.count = yarelSplitList(argv[w], &indexes.items, nullptr, 0, 1);
        if (indexes.count <= 0) {
            kit::set_result(interp, argv[1]);
            return YAREL_OK;
        }
        if (!is_index_text(indexes.at(0))) {
            kit::set_result(interp, "");
            return YAREL_ERROR;
        }
        for (int k = 0; k < indexes.count; k++) {
            PickedElement list;
            list.want = kit::read_atol(indexes.at(k));
            if (w == 2 && k == 0 && (top || plain)) {
                // The first step into the list itself: its element comes
                // from what is known of the list, as for a single index.
                list.count = static_cast<int32_t>(top ? top->count : kit::clamp64(plain_count, 0, INT32_MAX));
                list.quote_line_end = top ? top->quote_line_end : 0;
                if (list.count > 1 && list.want >= 0 && list.want < list.count) {
                    if (top) {
                        list.element.assign(top->at(list.want), top->length(list.want));
                    } else {
                        const std::string_view e = plain_element(argv[1], plain_len, plain_count, list.want);
                        list.element.assign(e.data(), e.size());
                    }
                }
            } else {
                pick_from(current, list);
            }
            if (list.count <= 1) {
                // A single element is the value itself, whatever the index.
                std::vector<char> text(current, current + strlen(current) + 1);
                yarelStripOuterBraces(text.data());
                held = text.data();
                current = held.c_str();
                break;
            }
            if (list.quote_line_end) return quote_line_end_error(interp, argv[0]);
            const int32_t index = list.want;
            if (index < 0 || index >= list.count) {
                // Out of range: the answer is "" and no later index counts.
                kit::set_result(interp, "");
                return YAREL_OK;
            }
            held = std::move(list.element);
            current = held.c_str();
        }
    }
    kit::set_result(interp, current);
    return YAREL_OK;
}

int yarelCommandLIndex(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    if (argc == 2) {
        kit::set_result(interp, argv[1]);
        return YAREL_OK;
    }
    try {
        if (starts_with_end(argv[2], true)) return lindex_end(interp, argv);
        return lindex_path(interp, argc, argv);
    } catch (...) {
        yarelReportException(argv[0], nullptr);
        return YAREL_ERROR;
    }
}

int yarelCommandLRange(yarelInterp* interp, int, char** argv, void*) {
    YAREL_MARK_POSITION();
    const int32_t first = kit::read_atol(argv[2]);
    if (!*argv[1]) {
        kit::set_result(interp, "{}");
        return YAREL_OK;
    }
    // A simple list is read through its index: its elements are those of
    // the general splitter, and none is empty or holds a blank or a tab, so
    // each is written as it stands.
    const yarelListIndex* simple = list_elements::simple_list_index(argv[1]);
    Elements list;
    list.count = simple ? simple->count : TclTokenised3(argv[1], &list.items, 0);
    int32_t last;
    if (starts_with_end(argv[3], false)) {
        last = list.count - 1;
        if (argv[3][3] == '-') {
            int64_t back = kit::read_atol(argv[3] + 4);
            int64_t at = int64_t(list.count) - 1 - back;
            last = at < 0 ? 0 : static_cast<int32_t>(kit::clamp64(at, 0, INT32_MAX));
        }
    } else {
        last = kit::read_atol(argv[3]);
    }
    if (first < 0 || last >= list.count)
        return kit::command_error(interp, "%s: Invalid range value in %d %d", argv[0], first, last);
    if (first > last) return YAREL_OK;  // nothing selected: the result stays as it was
    std::string out;
    if (simple) {
        list_elements::join_simple(out, *simple, first, last + 1);
        kit::set_result(interp, out);
        return YAREL_OK;
    }
    for (int32_t i = first; i <= last; i++) {
        if (i > first) out += ' ';
        const char* e = list.at(i);
        if (strcmp(e, "{}") == 0) out += "{}";
        else list_elements::write_blank_or_tab(out, e);
    }
    kit::set_result(interp, out);
    return YAREL_OK;
}

struct SearchOptions {
    bool exact = false;
    bool sort = false;
    bool decreasing = false;
    bool invert = false;
    bool nocase = false;
    bool inline_elements = false;
    bool all = false;
    int32_t start = 0;
};

bool element_matches(const SearchOptions& o, const char* element, const char* pattern) {
    bool hit;
    if (o.exact) hit = o.nocase ? kit::equals_nocase(element, pattern) : strcmp(element, pattern) == 0;
    else hit = wildcard_match(element, pattern, o.nocase ? 1 : 0) != 0;
    return hit != o.invert;
}

// The elements lsearch and lrand read, as yarelSplitList gives them with
// empty elements kept: those of the index kept with a borrowed list value
// when there is one; for sorting, the list split afresh; else the list
// walked in place, an element at a time, so that a search that stops early
// reads no further and no element is stored but the one read. An element is
// handed out as a terminated text, good until the next one is asked for.
class SearchElements {
public:
    SearchElements(const char* text, bool to_sort) : text_(text) {
        if (!to_sort) index_ = yarelCachedListIndex(text);
        if (index_) {
            count_ = index_->count;
        } else if (to_sort) {
            split_mode_ = true;
            count_ = split_.count = yarelSplitList(text, &split_.items, nullptr, 0, 1);
        }
    }
    // The number of elements (counted without storing them when walking).
    int32_t count() {
        if (count_ < 0) count_ = yarelListLength(text_);
        return count_;
    }
    // The split elements, for sorting.
    char** items() { return split_.items; }
    // True when element i exists.
    bool has(int32_t i) {
        if (i < 0) return false;
        if (count_ >= 0) return i < count_;
        return walk_to(i);
    }
    // Element i, which exists (has(i)); asked for with i rising, a walked
    // list is read once.
    const char* at(int32_t i) {
        if (split_mode_) return split_.at(i);
        if (index_) {
            element_.assign(index_->at(i), index_->length(i));
        } else {
            walk_to(i);
            element_.assign(walk_->data(), walk_->length());
        }
        return element_.c_str();
    }

private:
    bool walk_to(int32_t i) {
        if (!walk_ || i < walked_) {
            walk_ = std::make_unique<yarelListWalk>(text_, true);
            walked_ = -1;
        }
        while (walked_ < i) {
            if (!walk_->next()) {
                // Walked to the end: the count is known, and a later walk
                // starts afresh.
                count_ = walked_ + 1;
                walk_.reset();
                return false;
            }
            walked_++;
        }
        return true;
    }
    const char* text_;
    const yarelListIndex* index_ = nullptr;
    Elements split_;
    bool split_mode_ = false;
    std::unique_ptr<yarelListWalk> walk_;
    int32_t walked_ = -1;  // the element the walk stands on
    int32_t count_ = -1;   // -1 until known
    std::string element_;
};

int lsearch(yarelInterp* interp, int argc, char** argv) {
    SearchOptions o;
    int position = 1;  // the word that holds the list
    // The options come first and end at the list; -glob and -exact override
    // each other in their order.
    for (int i = 1; i < argc && argv[i][0] == '-'; i++) {
        const char* w = argv[i];
        if (!strcmp(w, "-glob")) o.exact = false;
        else if (!strcmp(w, "-exact")) o.exact = true;
        else if (!strcmp(w, "-sort")) o.sort = true;
        else if (!strcmp(w, "-decreasing")) o.decreasing = true;
        else if (!strcmp(w, "-not")) o.invert = true;
        else if (!strcmp(w, "-nocase")) o.nocase = true;
        else if (!strcmp(w, "-inline")) o.inline_elements = true;
        else if (!strcmp(w, "-all")) o.all = true;
        else if (!strcmp(w, "-start")) {
            if (i + 1 < argc) {
                const char* value = argv[++i];
                if (value[0] == '-')
                    return kit::command_error(interp, "%s: %s argument -start '%s'", argv[0], "Invalid", value);
                o.start = kit::read_atol(value);
                if (o.start < 0) o.start = 0;
                position++;
            }
        } else if (strcmp(w, "-sorted") && strcmp(w, "-increasing") && strcmp(w, "-integer") && strcmp(w, "-real") &&
                   strcmp(w, "-ascii")) {
            continue;  // not an option: passed over where it stands
        }
        position++;
    }
    if (argc - position != 2) return kit::command_error(interp, "%s: Missing or malformed argument", argv[0]);
    const char* text = argv[position];
    const char* pattern = argv[position + 1];
    if (!*text) {
        kit::set_result(interp, "-1");
        return YAREL_OK;
    }
    SearchElements list(text, o.sort);
    if (!list.has(0)) {
        kit::set_result(interp, "-1");
        return YAREL_OK;
    }
    // Past the end, the search starts at the last element.
    const int32_t start = o.start == 0 ? 0 : o.start < list.count() ? o.start : list.count() - 1;
    if (o.sort) {
        char** items = list.items();
        const int32_t count = list.count();
        for (int i = start; i < count; i++)
            if (!items[i] && !(items[i] = kit::dup_text(""))) return YAREL_ERROR;
        char** from = items + start;
        sort_strings(&from, count - start, o.decreasing ? 0 : 1, o.nocase ? 1 : 0);
    }
    std::string out;
    bool found = false;
    for (int32_t i = start; list.has(i); i++) {
        const char* e = list.at(i);
        if (!element_matches(o, e, pattern)) continue;
        if (!o.all) {
            if (o.inline_elements) kit::set_result(interp, *e ? e : "{}");
            else kit::set_result_int(interp, i);
            return YAREL_OK;
        }
        found = true;
        if (o.inline_elements) {
            if (!*e) out += "{}";
            else if (list_elements::has_blank(e)) out.append("{").append(e).append("}");
            else out += e;
        } else {
            out += kit::int_text(i);
        }
        out += ' ';
    }
    if (!o.all) {
        kit::set_result(interp, "-1");
        return YAREL_OK;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!found || out.empty()) out = "{}";
    kit::set_result(interp, out);
    return YAREL_OK;
}

int yarelCommandLSearch(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    try {
        return lsearch(interp, argc, argv);
    } catch (...) {
        yarelReportException("yarelCommandLSearch", nullptr);
        return YAREL_ERROR;
    }
}

// in and ni: lsearch with the list and the value as pattern; only the
// fourth word may choose -glob or -nocase. True through *found when lsearch
// found the value.
int search_membership(yarelInterp* interp, int argc, char** argv, void* privdata, bool* found) {
    YAREL_MARK_POSITION();
    // The words are handed on as they are (lsearch only reads them), so a
    // list lent to in or ni is lent to lsearch too.
    char name[] = "lsearch";
    char* words[5];
    int count = 0;
    words[count++] = name;
    if (argc > 3 && (!strcmp(argv[3], "-glob") || !strcmp(argv[3], "-nocase"))) words[count++] = argv[3];
    words[count++] = argv[1];
    words[count++] = argv[2];
    words[count] = nullptr;
    int status = yarelCommandLSearch(interp, count, words, privdata);
    if (status != YAREL_OK) {
        kit::command_error(interp, "%s: '%-.30s'... '%s'", argv[0], argv[1], argv[2]);
        return status;
    }
    *found = strcmp(yarelResultText(interp), "-1") != 0;
    return YAREL_OK;
}

int yarelCommandIn(yarelInterp* interp, int argc, char** argv, void* privdata) {
    bool found = false;
    int status = search_membership(interp, argc, argv, privdata, &found);
    if (status == YAREL_OK) kit::set_result_bool(interp, found);
    return status;
}

int yarelCommandNi(yarelInterp* interp, int argc, char** argv, void* privdata) {
    bool found = false;
    int status = search_membership(interp, argc, argv, privdata, &found);
    if (status == YAREL_OK) kit::set_result_bool(interp, !found);
    return status;
}

int yarelCommandLRand(yarelInterp* interp, int argc, char** argv, void*) {
    YAREL_MARK_POSITION();
    // Any word after the list but -norepeat is answered with the arity report.
    for (int i = 2; i < argc; i++)
        if (strcmp(argv[i], "-norepeat") != 0) return yarelArityError(interp, argc, argv);
    const bool norepeat = argc > 2;
    SearchElements list(argv[1], false);
    const int32_t count = list.count();
    if (count <= 0) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    int32_t index = mt_random_range(0, count - 1);
    if (norepeat) {
        // With one element every draw is 0 and draws nothing from the
        // Twister: redrawing could never give another index.
        for (int32_t tries = 1; index == lrand_last_index && count > 1 && tries < kNoRepeatDraws; tries++)
            index = mt_random_range(0, count - 1);
        if (index != lrand_last_index) lrand_last_index = index;
    }
    kit::set_result(interp, list.at(index));
    return YAREL_OK;
}

int yarelCommandAll(yarelInterp* interp, int argc, char** argv, void*) {
    bool every = true;
    for (int i = 1; i < argc && every; i++) every = kit::read_atol(argv[i]) != 0;
    kit::set_result_bool(interp, every);
    return YAREL_OK;
}

int yarelCommandAny(yarelInterp* interp, int argc, char** argv, void*) {
    bool some = false;
    for (int i = 1; i < argc && !some; i++) some = kit::read_atol(argv[i]) != 0;
    kit::set_result_bool(interp, some);
    return YAREL_OK;
}

}  // namespace

void yarelMarkListReaders() {
    yarelMarkReadOnlyCommand(yarelCommandLLength, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandLIndex, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandLRange, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandLSearch, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandIn, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandNi, nullptr);
    yarelMarkReadOnlyCommand(yarelCommandLRand, nullptr);
}

const yarelCommandSpec yarelListAccessCommands[] = {
    {"llength", yarelCommandLLength, 2, 2},
    {"lcount", yarelCommandLCount, 2, -1},
    {"is_list", yarelCommandIsList, 2, 2},
    {"lindex", yarelCommandLIndex, 2, -1},
    {"lrange", yarelCommandLRange, 4, -1},
    {"lsearch", yarelCommandLSearch, 3, -1},
    {"in", yarelCommandIn, 3, -1},
    {"ni", yarelCommandNi, 3, -1},
    {"lrand", yarelCommandLRand, 2, -1},
    {"all", yarelCommandAll, 2, -1},
    {"any", yarelCommandAny, 2, -1},
    {nullptr, nullptr},
};
