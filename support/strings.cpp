/*
 * Works on NUL-terminated byte strings: searching, counting, trimming, bounded copying, replacing,
 * splitting, sorting and wildcard matching. The internal searches find_at and rfind use 0-based
 * offsets with -1 for no match, and the public position functions turn these into 1-based
 * positions with 0 for no match. Splitters gather heap copies in a FieldList, whose release passes
 * the array and its strings to the caller, to be freed one by one. Replacement of repeated matches
 * goes through replace_all_copy, which builds a new string that is then swapped in or copied back.
 * Functions that take a char** may free the old block, so earlier pointers into it become invalid.
 */
#include "support/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Every routine here treats bytes through unsigned char where it classifies
// or compares them; the C-locale classifications are written out so that a
// locale set elsewhere in the process cannot change them.

namespace {

inline unsigned char byte(char c) { return static_cast<unsigned char>(c); }


// A NUL is refused up front, so a terminator does not pass for a set member. Both sides are
// folded, which lets the set be written in either case.
inline bool in_set_nocase(const char* set, char c) {
    if (c == 0) return false;
    char fc = fold_case_ascii(c);
    for (; *set; ++set)
        if (fold_case_ascii(*set) == fc) return true;
    return false;
}

inline bool empty(const char* s) { return !s || !*s; }

inline bool is_ascii_alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Lower-case folding of the runtime's tolower in the C locale.
inline unsigned char lower_byte(char c) { return byte(to_lower_ascii(c)); }

// Position (0-based) of the first occurrence of find in s at or after from,
// or -1. flen is strlen(find) and must be > 0.
long find_at(const char* s, size_t slen, const char* find, size_t flen, size_t from, bool nocase) {
    // This test and the loop bound i + flen <= slen keep the compare inside s: with slen 5 and
    // flen 2, i runs from 0 to 3.
    if (flen > slen) return -1;
    for (size_t i = from; i + flen <= slen; ++i) {
        size_t k = 0;
        if (nocase) {
            while (k < flen && fold_case_ascii(s[i + k]) == fold_case_ascii(find[k])) ++k;
        } else {
            while (k < flen && s[i + k] == find[k]) ++k;
        }
        if (k == flen) return static_cast<long>(i);
    }
    return -1;
}

long rfind(const char* s, const char* find, bool nocase) {
    size_t slen = std::strlen(s), flen = std::strlen(find);
    if (flen > slen) return -1;
    // Counts down over the start positions. i is unsigned, so it is tested before the decrement:
    // with slen 5 and flen 2 it starts at 4, tries offset 3 first and stops after offset 0.
    for (size_t i = slen - flen + 1; i-- > 0;) {
        size_t k = 0;
        if (nocase) {
            while (k < flen && fold_case_ascii(s[i + k]) == fold_case_ascii(find[k])) ++k;
        } else {
            while (k < flen && s[i + k] == find[k]) ++k;
        }
        if (k == flen) return static_cast<long>(i);
    }
    return -1;
}

// Copies n bytes and adds the terminator, so s may point into the middle of a longer text. n = 0
// gives an allocated "", which is different from a null entry.
char* heap_copy(const char* s, size_t n) {
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (!p) return nullptr;
    std::memcpy(p, s, n);
    p[n] = 0;
    return p;
}

// Collects the fields of a splitter and hands them over as a string array
// of exactly the right size. Null entries stand for empty fields where a
// splitter keeps them that way.
class FieldList {
public:
    // Frees the fields still held. A splitter can therefore return 0 halfway through without
    // cleaning up; after a successful release the list is empty and nothing is freed.
    ~FieldList() {
        for (char* f : fields_) std::free(f);
    }
    bool add(const char* s, size_t n) {
        char* p = heap_copy(s, n);
        if (!p) {
            ok_ = false;
            return false;
        }
        return push(p);
    }
    bool add_null() { return push(nullptr); }
    int size() const { return static_cast<int>(fields_.size()); }
    // Stores the array in *out and returns the count; 0 (out untouched) when
    // there are no fields or memory ran out.
    int release(char*** out) {
        // A failed add is remembered in ok_, so a caller that ignored the result of add or
        // add_null still gets 0 here and not a list with a gap.
        if (!ok_ || fields_.empty()) return 0;
        char** arr = static_cast<char**>(std::malloc(fields_.size() * sizeof(char*)));
        if (!arr) return 0;
        std::memcpy(arr, fields_.data(), fields_.size() * sizeof(char*));
        int n = size();
        // The strings now belong to the new array. Without this clear the destructor would free
        // them under the caller.
        fields_.clear();
        *out = arr;
        return n;
    }

private:
    // Takes ownership of p even on failure: if the vector cannot grow, p is freed here and the
    // exception goes no further.
    bool push(char* p) {
        try {
            fields_.push_back(p);
        } catch (...) {
            std::free(p);
            ok_ = false;
            return false;
        }
        return true;
    }
    std::vector<char*> fields_;
    bool ok_ = true;
};

// The qsort comparators receive the address of an array element, hence the extra dereference. Null
// entries, which some splitters produce, compare as "".
inline const char* entry(const void* p) {
    const char* s = *static_cast<const char* const*>(p);
    return s ? s : "";
}

}  // namespace

bool char_in_set(char c, const char* set) {
    if (c == 0 || !set) return false;
    for (; *set; ++set)
        if (*set == c) return true;
    return false;
}

// Returns the difference of the first unequal lower-cased bytes, taken as 0 to 255: "a" against
// "B" gives 97 - 98 = -1. Neither argument may be null; equals_nocase_ascii checks that before
// calling.
int stricmp_ascii(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = lower_byte(*a), cb = lower_byte(*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

bool equals_nocase_ascii(const char* a, const char* b) { return a && b && stricmp_ascii(a, b) == 0; }

int strnicmp_ascii(const char* a, const char* b, unsigned n) {
    for (; n > 0; --n, ++a, ++b) {
        int ca = lower_byte(*a), cb = lower_byte(*b);
        // Stopping at a shared terminator keeps strings shorter than n from being read past their
        // end.
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

// A text shorter than the prefix fails at its own terminator, before anything beyond it is read.
// An empty prefix matches.
bool starts_with_nocase_ascii(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (to_lower_ascii(*text) != to_lower_ascii(*prefix)) return false;
    return true;
}

char to_upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char to_lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char fold_case_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// ------------------------------------------------------------ searching ----

int strpos_char(const char* s, char c) {
    // Asking for the NUL character counts as not found, not as the position of the terminator.
    if (empty(s) || c == 0) return 0;
    for (int i = 0; s[i]; ++i)
        if (s[i] == c) return i + 1;
    return 0;
}

int strpos_char_nocase(const char* s, char c) {
    if (empty(s) || c == 0) return 0;
    char fc = fold_case_ascii(c);
    for (int i = 0; s[i]; ++i)
        if (fold_case_ascii(s[i]) == fc) return i + 1;
    return 0;
}

int strrpos_char(const char* s, char c) {
    if (empty(s) || c == 0) return 0;
    // The scan runs to the end and keeps the last hit, so "a.b.c" with '.' gives 4.
    int found = 0;
    for (int i = 0; s[i]; ++i)
        if (s[i] == c) found = i + 1;
    return found;
}

int strpos_any(const char* s, const char* set) {
    if (empty(s) || empty(set)) return 0;
    for (int i = 0; s[i]; ++i)
        if (char_in_set(s[i], set)) return i + 1;
    return 0;
}

int strpos_any_nocase(const char* s, const char* set) {
    if (empty(s) || empty(set)) return 0;
    for (int i = 0; s[i]; ++i)
        if (in_set_nocase(set, s[i])) return i + 1;
    return 0;
}

int strpos_any_checked(const char* s, const char* set) { return strpos_any(s, set); }
int first_delim_pos(const char* s, const char* set) { return strpos_any(s, set); }
int first_delim_pos_nocase(const char* s, const char* set) { return strpos_any_nocase(s, set); }

int strrpos_any(const char* s, const char* set) {
    if (empty(s) || empty(set)) return 0;
    int found = 0;
    for (int i = 0; s[i]; ++i)
        if (char_in_set(s[i], set)) found = i + 1;
    return found;
}

int strrpos_any_nocase(const char* s, const char* set) {
    if (empty(s) || empty(set)) return 0;
    int found = 0;
    for (int i = 0; s[i]; ++i)
        if (in_set_nocase(set, s[i])) found = i + 1;
    return found;
}

// Positions start at 1, so the result can be tested as a truth value: "hello" and "l" give 3, and
// 0 means absent or an empty argument.
int instr(const char* s, const char* find) {
    if (empty(s) || empty(find)) return 0;
    const char* p = std::strstr(s, find);
    return p ? static_cast<int>(p - s) + 1 : 0;
}

int instr_nocase(const char* s, const char* find) {
    if (empty(s) || empty(find)) return 0;
    long at = find_at(s, std::strlen(s), find, std::strlen(find), 0, true);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int rinstr(const char* s, const char* find) {
    if (empty(s) || empty(find)) return 0;
    long at = rfind(s, find, false);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

int rinstr_nocase(const char* s, const char* find) {
    if (empty(s) || empty(find)) return 0;
    long at = rfind(s, find, true);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

// ------------------------------------------------------------- counting ----

int count_char(const char* s, char c) {
    if (empty(s) || c == 0) return 0;
    int n = 0;
    for (; *s; ++s)
        if (*s == c) ++n;
    return n;
}

namespace {
// When the set contains a backslash, two backslashes in a row count once and are skipped together,
// so three in a row count as 2. Other characters are counted singly.
int count_in_set(const char* s, const char* set, bool nocase) {
    if (empty(s) || empty(set)) return 0;
    bool backslash = char_in_set('\\', set);
    int n = 0;
    for (; *s; ++s) {
        if (backslash && s[0] == '\\' && s[1] == '\\') {
            ++n;
            ++s;
            continue;
        }
        if (nocase ? in_set_nocase(set, *s) : char_in_set(*s, set)) ++n;
    }
    return n;
}
}  // namespace

int count_chars_in_set(const char* s, const char* set) { return count_in_set(s, set, false); }
int count_chars_in_set_nocase(const char* s, const char* set) { return count_in_set(s, set, true); }

// The first character of a adds 1 and that of b subtracts 1, without regard to order, so ")(" also
// balances to 0. A null or empty bracket string is left out of the sum.
int bracket_balance(const char* s, const char* a, const char* b) {
    if (empty(s)) return 0;
    int n = 0;
    char ca = a ? a[0] : 0, cb = b ? b[0] : 0;
    for (; *s; ++s) {
        if (ca && *s == ca) ++n;
        if (cb && *s == cb) --n;
    }
    return n;
}

// Expects s to begin with the opening bracket. In "(a(b)c)" the depth goes 1, 1, 2, 2, 1, 1, 0 and
// the result is 7. A first character that is not open leaves the depth at 0 or below and returns 1
// at once; -1 means the bracket is not closed.
int find_matching_bracket(const char* s, char open, char close) {
    if (empty(s)) return -3;
    if (open == close) return -4;
    int depth = 0;
    for (int i = 0; s[i]; ++i) {
        if (s[i] == close) --depth;
        else if (s[i] == open) ++depth;
        if (depth <= 0) return i + 1;
    }
    return -1;
}

int find_balance_point(const char* s, char open, char close) {
    if (empty(s)) return 0;
    int depth = 0;
    for (int i = 0; s[i]; ++i) {
        if (s[i] == open) ++depth;
        else if (s[i] == close) --depth;
        // Unlike find_matching_bracket, a negative depth does not stop the scan: ")(" goes to -1,
        // then 0, and returns 2. A first character that is neither bracket returns 1.
        if (depth == 0) return i + 1;
    }
    return 0;
}

int is_blank_char(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

int is_operator_char(const char* s) {
    return !empty(s) && char_in_set(s[0], "+-/*%!~&|^<>?=") ? 1 : 0;
}

int is_alnum_string(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (!is_ascii_alpha(byte(*s)) && !is_ascii_digit(byte(*s))) return 0;
    // An empty string passes as well, since no character fails the test; is_alpha_string does the
    // same.
    return 1;
}

int is_alpha_string(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (!is_ascii_alpha(byte(*s))) return 0;
    return 1;
}

// n < max is tested before s[n] is read, so the text needs no terminator within its first max
// bytes.
int strnlen_max(const char* s, int max) {
    if (!s || max <= 0) return 0;
    int n = 0;
    while (n < max && s[n]) ++n;
    return n;
}

int length_within(const char* s, int max) { return empty(s) ? 0 : strnlen_max(s, max); }

// ------------------------------------------------------------- trimming ----

const char* trimmed_span(const char* s, const char* set, bool left, bool right, size_t* n) {
    // Leaves the text unchanged and reports a start and a length, so the result is not terminated
    // at the right-hand cut. A null s gives length 0, and a text made up of set characters alone
    // shrinks to length 0.
    size_t len = s ? std::strlen(s) : 0;
    if (len && !empty(set)) {
        if (left)
            while (len > 0 && char_in_set(*s, set)) ++s, --len;
        if (right)
            while (len > 0 && char_in_set(s[len - 1], set)) --len;
    }
    *n = len;
    return s;
}

char* ltrim_set(char* s, const char* set) {
    if (empty(s) || empty(set)) return s;
    size_t n;
    const char* from = trimmed_span(s, set, true, false, &n);
    // The ranges overlap, which calls for memmove; n + 1 brings the terminator along.
    if (from != s) std::memmove(s, from, n + 1);
    return s;
}

char* rtrim_set(char* s, const char* set) {
    if (empty(s) || empty(set)) return s;
    size_t n;
    trimmed_span(s, set, false, true, &n);
    s[n] = 0;
    return s;
}

// Because c is not NUL, the skipping loop stops at the terminator at the latest.
char* ltrim_char(char* s, char c) {
    if (empty(s) || c == 0) return s;
    size_t skip = 0;
    while (s[skip] == c) ++skip;
    if (skip) std::memmove(s, s + skip, std::strlen(s + skip) + 1);
    return s;
}

char* rtrim_char(char* s, char c) {
    if (empty(s) || c == 0) return s;
    size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == c) --n;
    s[n] = 0;
    return s;
}

char* trim_set(char* s, const char* set) {
    // A null set gives null here, whereas ltrim_set and rtrim_set hand the text back. Trimming the
    // right side first leaves fewer bytes for the left trim to move.
    if (!s || !set) return nullptr;
    return ltrim_set(rtrim_set(s, set), set);
}

char* delete_first_if_in_set(char* s, const char* set) {
    if (empty(s) || empty(set)) return s;
    // strlen(s) bytes starting at s + 1 are the remaining characters plus the terminator.
    if (char_in_set(s[0], set)) std::memmove(s, s + 1, std::strlen(s));
    return s;
}

char* strip_last_if_in_set(char* s, const char* set) {
    if (empty(s) || empty(set)) return s;
    size_t n = std::strlen(s);
    if (char_in_set(s[n - 1], set)) s[n - 1] = 0;
    return s;
}

// Keeps the length of the text: the front n characters go, the rest moves forward and fill takes
// the freed places. "abcdef" with n = 2 and '.' becomes "cdef..". If n exceeds the length the text
// stays as it is.
char* delete_front_chars(char* s, int n, char fill) {
    if (empty(s) || n <= 0) return s;
    size_t len = std::strlen(s);
    size_t k = static_cast<size_t>(n);
    if (k > len) return s;
    std::memmove(s, s + k, len - k);
    std::memset(s + len - k, fill, k);
    s[len] = 0;
    return s;
}

// Pairs are taken from left to right and the output is not scanned again: "a,,,b" becomes "a,,b",
// and four commas become two. The write pointer does not pass the read pointer, so this works in
// place.
char* collapse_doubled_char(char* s, char c) {
    if (empty(s) || c == 0) return s;
    char* w = s;
    for (const char* r = s; *r;) {
        if (r[0] == c && r[1] == c) {
            *w++ = c;
            r += 2;
        } else {
            *w++ = *r++;
        }
    }
    *w = 0;
    return s;
}

char* replace_char(char* s, char from, char to) {
    if (empty(s) || from == 0) return s;
    for (char* p = s; *p; ++p)
        if (*p == from) *p = to;
    return s;
}

char* replace_chars_in_set(char* s, const char* set, char c) {
    if (empty(s) || empty(set)) return s;
    char* w = s;
    for (const char* r = s; *r; ++r) {
        if (char_in_set(*r, set)) {
            // With c = 0 the matching characters are dropped and the text closes up; otherwise a
            // character is exchanged for c one to one.
            if (c) *w++ = c;
        } else {
            *w++ = *r;
        }
    }
    *w = 0;
    return s;
}

// --------------------------------------------------------------- copies ----

char* strcpy_max(char* dst, const char* src, int n) {
    if (!dst || !src) return dst;
    int i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

char* strcat_max(char* dst, const char* src, int n) {
    if (!dst || !src) return dst;
    char* end = dst + std::strlen(dst);
    int i = 0;
    for (; i < n && src[i]; ++i) end[i] = src[i];
    end[i] = 0;
    // Returns the new end of the text, not its start. Passing it as dst of the next call saves
    // scanning the text again.
    return end + i;
}

char* copy_until_set(char* dst, const char* src, const char* set, int max) {
    if (!dst) return dst;
    if (!src) {
        dst[0] = 0;
        return dst;
    }
    int i = 0;
    // Copying ends at the terminator, at a set character or after max characters, and max of 0 or
    // less means no limit. dst therefore needs max + 1 bytes, or room for the whole source when
    // there is no limit.
    while (src[i] && !(set && char_in_set(src[i], set)) && (max <= 0 || i < max)) {
        dst[i] = src[i];
        ++i;
    }
    dst[i] = 0;
    return dst;
}

char* makestr(char** s, unsigned n, char fill) {
    if (!s) return nullptr;
    // The caller's pointer must be null on entry; a pointer still in use ends the process, which
    // keeps its block from being overwritten and lost.
    if (*s) fatal_exit("makestr in != NULL", 0);
    // A length of 0 is raised to 1, so makestr(&p, 0, 'x') yields "x" and not "".
    if (n == 0) n = 1;
    char* p = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!p) return nullptr;
    std::memset(p, fill, n);
    p[n] = 0;
    *s = p;
    return p;
}

void print_repeated_char(char c, int n, int newline) {
    for (int i = 0; i < n; ++i) std::putchar(byte(c));
    if (newline) std::putchar('\n');
}

void fatal_exit(const char* msg, int code) {
    // Printing through "%s" keeps percent signs in the message from being read as formats. Callers
    // count on this function not returning.
    if (!empty(msg)) std::printf("%s", msg);
    std::fflush(stdout);
    std::exit(code);
}

void swap_int(int32_t* a, int32_t* b) {
    if (!a || !b) return;
    int32_t t = *a;
    *a = *b;
    *b = t;
}

// ------------------------------------------------------------ replacing ----

namespace {

// Builds s with every non-overlapping occurrence of find replaced by repl
// into a new heap string (null when memory runs out).
char* replace_all_copy(const char* s, const char* find, const char* repl, bool nocase) {
    // Works in two passes: the match offsets are collected first, so the block can be sized
    // exactly. "a-b-c" with "-" replaced by "::" has hits at 1 and 3 and needs 5 - 2 + 4 = 7
    // characters. find must not be empty, or the search would not advance. The vector may throw,
    // so callers wrap the call in a try block.
    size_t slen = std::strlen(s), flen = std::strlen(find), rlen = std::strlen(repl);
    std::vector<size_t> hits;
    for (long at = find_at(s, slen, find, flen, 0, nocase); at >= 0;
         at = find_at(s, slen, find, flen, static_cast<size_t>(at) + flen, nocase)) {
        hits.push_back(static_cast<size_t>(at));
    }
    size_t out_len = slen - hits.size() * flen + hits.size() * rlen;
    char* out = static_cast<char*>(std::malloc(out_len + 1));
    if (!out) return nullptr;
    size_t r = 0, w = 0;
    for (size_t at : hits) {
        // Copies the untouched text between the previous match and this one; r is the read offset
        // in s and w the write offset in out.
        std::memcpy(out + w, s + r, at - r);
        w += at - r;
        std::memcpy(out + w, repl, rlen);
        w += rlen;
        r = at + flen;
    }
    std::memcpy(out + w, s + r, slen - r);
    out[out_len] = 0;
    return out;
}

}  // namespace

char* replaces_all_dynamic(char** s, const char* find, const char* repl) {
    // An empty repl is accepted here and deletes the matches, while replace_all_in_place leaves
    // the text alone in that case.
    if (!s || !*s || empty(find) || !repl) return s ? *s : nullptr;
    char* result = nullptr;
    try {
        result = replace_all_copy(*s, find, repl, false);
    } catch (...) {
        result = nullptr;
    }
    if (!result) return *s;  // out of memory: the text stays as it was
    // The block is exchanged even when nothing matched, so *s must come from malloc and other
    // pointers into it are invalid afterwards.
    std::free(*s);
    *s = result;
    return *s;
}

char* replace_all_in_place(char* buf, const char* find, const char* repl, int nocase) {
    if (empty(buf) || empty(find) || empty(repl)) return buf;
    // Just the length of the text is known here, not the size of the buffer, so a replacement that
    // could make the text grow is refused.
    if (std::strlen(repl) > std::strlen(find)) return buf;
    char* result = nullptr;
    try {
        result = replace_all_copy(buf, find, repl, nocase != 0);
    } catch (...) {
        result = nullptr;
    }
    if (!result) return buf;
    // The replacement is never longer than find, so the result fits.
    std::memcpy(buf, result, std::strlen(result) + 1);
    std::free(result);
    return buf;
}

char* replace_first_nocase(char* buf, int size, const char* find, const char* repl) {
    if (!buf || !find || !repl || size < 1) return nullptr;
    // The search for the terminator stays within size bytes. If there is none, the buffer is
    // rejected before the string functions below read it.
    size_t len = strnlen(buf, static_cast<size_t>(size));
    if (len >= static_cast<size_t>(size)) return nullptr;
    if (!*find || !*repl) return buf;
    size_t flen = std::strlen(find), rlen = std::strlen(repl);
    // Checks the room for the grown text and its terminator: "cat" in a buffer of 5 with "cat"
    // replaced by "horse" needs 3 + 2 + 1 = 6 bytes, so the result is null and the buffer is
    // untouched.
    if (rlen > flen && len + (rlen - flen) + 1 > static_cast<size_t>(size)) return nullptr;
    int pos = instr_nocase(buf, find);
    if (pos == 0) return nullptr;
    char* at = buf + pos - 1;
    // The tail has to move before repl is written, or a longer repl would overwrite it. In "one
    // two" with "one" replaced by "1", 7 - 3 + 1 = 5 bytes move: " two" and the terminator.
    std::memmove(at + rlen, at + flen, len - (static_cast<size_t>(pos - 1) + flen) + 1);
    std::memcpy(at, repl, rlen);
    return buf;
}

int replace_first_nocase_dynamic(char** s, const char* find, const char* repl) {
    if (!s || empty(*s) || empty(find) || empty(repl)) return 0;
    size_t len = std::strlen(*s), flen = std::strlen(find), rlen = std::strlen(repl);
    if (rlen <= flen) {
        replace_first_nocase(*s, static_cast<int>(len + 1), find, repl);
        return static_cast<int>(len);
    }
    // The new block has exactly the room that one replacement needs, so the size check in
    // replace_first_nocase passes. *s is switched to it before the search, so the old pointer is
    // invalid even when find does not occur.
    size_t size = len + (rlen - flen) + 1;
    char* grown = static_cast<char*>(std::malloc(size));
    if (!grown) return 0;
    std::memcpy(grown, *s, len + 1);
    std::free(*s);
    *s = grown;
    if (!replace_first_nocase(grown, static_cast<int>(size), find, repl)) return 0;
    return static_cast<int>(size - 1);
}

char* replace_all_nocase_dynamic(char** s, const char* find, const char* repl) {
    if (!s || empty(repl) || !find) return nullptr;
    size_t flen = std::strlen(find);
    // Refuses a repl that begins with find, compared with case. An empty find ends here too,
    // because comparing 0 characters counts as equal, which keeps it away from replace_all_copy.
    if (std::strncmp(repl, find, flen) == 0) return nullptr;
    if (!*s) return nullptr;
    // Each replacement resumes the search after the inserted text, so the
    // occurrences replaced are the non-overlapping ones of the original.
    char* result = nullptr;
    try {
        result = replace_all_copy(*s, find, repl, true);
    } catch (...) {
        result = nullptr;
    }
    if (!result) return *s;
    std::free(*s);
    *s = result;
    return *s;
}

// ------------------------------------------------------------ splitting ----

int split_by_chars(const char* s, char*** out, const char* delims, int nocase) {
    if (!out || empty(s) || empty(delims)) return 0;
    auto is_delim = [&](char c) { return nocase ? in_set_nocase(delims, c) : char_in_set(c, delims); };
    FieldList fields;
    const char* p = s;
    if (is_delim(*p)) {
        fields.add_null();
        while (*p && is_delim(*p)) ++p;
    }
    while (*p) {
        const char* start = p;
        while (*p && !is_delim(*p)) ++p;
        if (!fields.add(start, static_cast<size_t>(p - start))) return 0;
        while (*p && is_delim(*p)) ++p;
    }
    return fields.release(out);
}

int split_by_chars_keep_empty(const char* s, char*** out, const char* delims) {
    if (!out || !s) return 0;
    FieldList fields;
    const char* start = s;
    for (const char* p = s;; ++p) {
        // The terminator is handled like a delimiter, so the last field is stored even when empty.
        // "a,,b," gives "a", null, "b", null, and "" gives one null entry. A null delims makes the
        // whole text one field.
        if (*p == 0 || (delims && char_in_set(*p, delims))) {
            bool ok = p == start ? fields.add_null() : fields.add(start, static_cast<size_t>(p - start));
            if (!ok) return 0;
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return fields.release(out);
}

namespace {
int split_string(const char* s, char*** out, const char* sep, bool keep_empty, bool nocase) {
    if (!out || empty(s) || empty(sep)) return 0;
    size_t slen = std::strlen(s), flen = std::strlen(sep);
    FieldList fields;
    size_t from = 0;
    for (long at = find_at(s, slen, sep, flen, 0, nocase); at >= 0;
         at = find_at(s, slen, sep, flen, from, nocase)) {
        size_t n = static_cast<size_t>(at) - from;
        // With keep_empty, an empty field between separators is stored as an allocated "", not as
        // null: "a::::b" split at "::" gives "a", "", "b".
        if ((n > 0 || keep_empty) && !fields.add(s + from, n)) return 0;
        from = static_cast<size_t>(at) + flen;
    }
    // Text after the last separator forms the final field. Nothing is added when the text ends
    // with a separator, even with keep_empty, so "a::b::" gives two fields.
    if (from < slen && !fields.add(s + from, slen - from)) return 0;
    return fields.release(out);
}
}  // namespace

int split_by_string(const char* s, char*** out, const char* sep, int keep_empty) {
    return split_string(s, out, sep, keep_empty != 0, false);
}

int split_by_string_nocase(const char* s, char*** out, const char* sep) {
    return split_string(s, out, sep, false, true);
}

// Splits as strtok does, with leading, doubled and trailing delimiters giving no entries, but it
// leaves s unchanged and keeps no state between calls. With no delimiters the whole text is one
// field.
int split_by_strtok(const char* s, char*** out, const char* delims) {
    if (!out || empty(s)) return 0;
    if (!delims) delims = "";
    FieldList fields;
    const char* p = s;
    for (;;) {
        while (*p && char_in_set(*p, delims)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !char_in_set(*p, delims)) ++p;
        if (!fields.add(start, static_cast<size_t>(p - start))) return 0;
    }
    return fields.release(out);
}

int split_csv_line(const char* text, char*** out, const char* /*unused*/, int max) {
    // *out must be null on entry, so an array the caller still holds is not overwritten.
    if (!out || *out || !text) return 0;
    FieldList fields;
    std::string field;
    bool quoted = false;
    auto flush = [&]() {
        // Empty fields are skipped, so an index in the result need not be a column number: "a,,c"
        // gives two entries.
        if (field.empty()) return true;
        bool ok = fields.add(field.data(), field.size());
        field.clear();
        return ok;
    };
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            // Quotes toggle the mode and are not stored, and a comma between them is ordinary
            // text: x,"a,b",y gives x, then a,b, then y. A doubled quote toggles twice and leaves
            // no trace.
            quoted = !quoted;
        } else if (c == '\r' || c == '\n' || (c == ',' && !quoted)) {
            if (quoted) continue;  // line breaks never belong to a field
            if (!flush()) return 0;
            // Once max fields are stored the rest of the text is ignored; max of 0 or less sets no
            // limit.
            if (max > 0 && fields.size() >= max) return fields.release(out);
        } else {
            field += c;
        }
    }
    if (!flush()) return 0;
    return fields.release(out);
}

// ------------------------------------------------------ sorting, matching ----

int compare_strings_asc(const void* a, const void* b) { return std::strcmp(entry(a), entry(b)); }
// Swapping the arguments reverses the order without negating the result.
int compare_strings_desc(const void* a, const void* b) { return std::strcmp(entry(b), entry(a)); }
int compare_strings_nocase_asc(const void* a, const void* b) { return stricmp_ascii(entry(a), entry(b)); }
int compare_strings_nocase_desc(const void* a, const void* b) { return stricmp_ascii(entry(b), entry(a)); }

void sort_strings(char*** arr, int count, int16_t order, int16_t nocase) {
    if (!arr || !*arr || count < 2) return;
    int (*cmp)(const void*, const void*);
    // An order of 1 sorts ascending and other values sort descending. Null entries count as "" and
    // so come first in ascending order. qsort promises no order among equal entries, such as "A"
    // and "a" with nocase.
    if (nocase) cmp = order == 1 ? compare_strings_nocase_asc : compare_strings_nocase_desc;
    else cmp = order == 1 ? compare_strings_asc : compare_strings_desc;
    std::qsort(*arr, static_cast<size_t>(count), sizeof(char*), cmp);
}

int16_t wildcard_match(const char* text, const char* pattern, int16_t nocase) {
    if (!text || !pattern) return 0;
    auto same = [nocase](char p, char t) { return nocase ? lower_byte(p) == lower_byte(t) : p == t; };
    const char* t = text;
    const char* p = pattern;
    // Up to the first star, text and pattern must agree one to one, with '?' standing for one
    // character. If the pattern ends first, its terminator does not match the text and the result
    // is 0.
    while (*t && *p != '*') {
        if (*p != '?' && !same(*p, *t)) return 0;
        ++p;
        ++t;
    }
    const char* star_p = nullptr;
    const char* star_t = nullptr;
    while (*t) {
        if (*p == '*') {
            // A star at the end of the pattern accepts whatever text is left. Otherwise the place
            // after the star is remembered, with the text position to retry from; a later star
            // replaces the earlier one.
            if (!*++p) return 1;
            star_p = p;
            star_t = t + 1;
        } else if (*p == '?' || same(*p, *t)) {
            ++p;
            ++t;
        } else {
            if (!star_p) return 0;
            // On a mismatch the last star takes in one more character and matching resumes behind
            // it. For "abcb" and "a*b" the first b matches, c fails against the end of the
            // pattern, and the retries reach the last b, which gives 1.
            p = star_p;
            t = star_t++;
        }
    }
    while (*p == '*') ++p;
    // The text is used up, and stars left over match nothing at all. Other leftovers fail: an
    // empty text matches "*" but not "?".
    return *p ? 0 : 1;
}
