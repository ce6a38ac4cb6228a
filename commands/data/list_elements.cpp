/*
 * Turns elements back into list text for the list commands, by two routes. The general one takes
 * split elements one at a time and adds braces or backslashes as each needs. The fast one serves
 * simple lists, whose elements need no quoting: a caller first asks for an index or a canonical
 * view, then passes it to the matching join, and falls back to splitting when the answer is null
 * or false.
 */
#include "commands/data/list_elements.h"

#include <cstring>

#include "interp/value_cache.h"

namespace list_elements {

bool has_blank_or_tab(const char* text) { return text && strpbrk(text, " \t") != nullptr; }

bool has_blank(const char* text) { return text && strchr(text, ' ') != nullptr; }

void write_blank_or_tab(std::string& out, const char* text) {
    if (!text || !*text) return;
    if (has_blank_or_tab(text)) {
        out += '{';
        out += text;
        out += '}';
    } else {
        out += text;
    }
}

bool join_blank_or_tab(std::string& out, char* const* elements, int first, int last, bool lead_blank) {
    bool wrote = false;
    for (int i = first; i < last; i++) {
        const char* e = elements[i];
        // Skipped before the separator and without setting wrote, so a, an empty element and "b c"
        // give a {b c} with one blank between.
        if (!e || !*e) continue;
        if (wrote || (lead_blank && !out.empty())) out += ' ';
        write_blank_or_tab(out, e);
        wrote = true;
    }
    return wrote;
}

void yarelEscapeListElement(std::string& out, const char* text) {
    if (!text) return;
    for (const char* p = text; *p; p++) {
        switch (*p) {
            case '{': case '}': case '[': case ']': case '$': case '\\':
                out += '\\';
                break;
            default:
                break;
        }
        out += *p;
    }
}

void write_escaped(std::string& out, const char* text) {
    if (!text || !*text) {
        out += "{}";
        return;
    }
    const size_t start = out.size();
    yarelEscapeListElement(out, text);
    // Searching from start keeps blanks already in out from forcing braces here: x{ y becomes {x\{
    // y}.
    if (out.find(' ', start) != std::string::npos) {
        out.insert(start, 1, '{');
        out += '}';
    }
}

namespace {

// index, when it is the element index of a simple list word text; else null.
const yarelListIndex* if_simple(const yarelListIndex* index, const char* text) {
    size_t len = 0;
    // The length must be fetched first, since the simplicity test reads len.
    if (!index || !yarelBorrowedLength(text, &len) || !yarelSimpleList(*index, text, len)) return nullptr;
    return index;
}

}  // namespace

const yarelListIndex* simple_list_index(const char* text) {
    const yarelListIndex* index = yarelFoundListIndex(text);
    if (!index) index = yarelPlainListIndex(text);
    if (!index) {
        // Only a simple list is worth an index here: the caller splits any
        // other list itself.
        size_t len = 0;
        if (!yarelBorrowedLength(text, &len) || !yarelSimpleText(text, len)) return nullptr;
        index = yarelCachedListIndex(text);
    }
    // A kept index may belong to a list that is not simple, so it is tested here too.
    return if_simple(index, text);
}

const yarelListIndex* kept_simple_list_index(const char* text) { return if_simple(yarelFoundListIndex(text), text); }

bool canonical_simple_word(const char* word, std::string_view* text, int32_t* count) {
    if (!word || !yarelValueCachesOn()) return false;
    size_t len = 0;
    int64_t n = 0;
    if (!yarelPlainList(word, &len, &n)) {
        // Reached when the word is no plain list; one without a borrowed length is measured byte
        // by byte.
        if (!yarelBorrowedLength(word, &len)) len = strlen(word);
        if (!yarelCanonicalSimpleList(word, len, &n)) return false;
    }
    // The outputs are written only past this point, so a false return leaves them untouched. The
    // view points into word and lasts no longer than it.
    if (n > INT32_MAX) return false;
    *text = std::string_view(word, len);
    *count = static_cast<int32_t>(n);
    return true;
}

void join_simple(std::string& out, const yarelListIndex& index, int first, int last) {
    // Counts one blank per element, one more than is written; an empty range adds zero rather than
    // a negative number turned huge.
    size_t size = out.size() + static_cast<size_t>(last > first ? last - first : 0);
    for (int i = first; i < last; i++) size += index.length(i);
    out.reserve(size);
    for (int i = first; i < last; i++) {
        if (i > first) out += ' ';
        out.append(index.at(i), index.length(i));
    }
}

namespace {

// The place after the n-th blank from at on in text; one past the end when
// there are fewer.
size_t after_blanks(std::string_view text, size_t at, int n) {
    // The elements are short as a rule: a byte loop beats a search per blank.
    const char* p = text.data();
    const size_t size = text.size();
    for (int k = n; k > 0; at++) {
        // One past the end cannot be confused with a blank that is the last byte, which gives size
        // itself.
        if (at >= size) return size + 1;
        k -= p[at] == ' ';
    }
    return at;
}

}  // namespace

void join_canonical(std::string& out, std::string_view text, int first, int last, int count) {
    if (last <= first) return;
    const size_t begin = after_blanks(text, 0, first);
    if (begin > text.size()) return;
    // The scan stops after the blank that follows the last wanted element, hence the minus one: in
    // "a bc d", elements [1, 2) begin at 2 and end at 5 - 1 = 4, giving bc.
    const size_t end = last >= count ? text.size() : after_blanks(text, begin, last - first) - 1;
    out.append(text.data() + begin, end - begin);
}

}  // namespace list_elements
