#include "commands/data/list_sorting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/value_cache.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "support/strings.h"

namespace {

const char* element_of(const void* p) {
    const char* text = *static_cast<char* const*>(p);
    return text ? text : "";
}

int compare_reals(double x, double y) {
    const bool x_nan = std::isnan(x), y_nan = std::isnan(y);
    if (x_nan || y_nan) return x_nan == y_nan ? 0 : (x_nan ? -1 : 1);
    if (x > y) return 1;
    if (x < y) return -1;
    return 0;
}

// An element with its number read once: qsort of these records makes the
// same comparisons, with the same outcomes, as qsort of the elements with a
// comparison that reads both numbers every time, so the order (ties too)
// is the same.
template <typename Key>
struct Keyed {
    Key key;
    char* text;
};

template <typename Key, int (*Compare)(Key, Key)>
int compare_keyed(const void* a, const void* b) {
    return Compare(static_cast<const Keyed<Key>*>(a)->key, static_cast<const Keyed<Key>*>(b)->key);
}

template <typename Key, int (*Compare)(Key, Key)>
int compare_keyed_desc(const void* a, const void* b) {
    return compare_keyed<Key, Compare>(b, a);
}

int compare_integers(int64_t x, int64_t y) { return x < y ? -1 : (x > y ? 1 : 0); }

// Sorts the n elements by the number read from each with read_key. The
// records take the elements' places: the vector of texts is given back
// while they are sorted and made again from them.
template <typename Key, int (*Compare)(Key, Key)>
bool sort_by_number(std::vector<char*>& elements, bool ascending, Key (*read_key)(const char*)) {
    const size_t n = elements.size();
    Keyed<Key>* keyed = static_cast<Keyed<Key>*>(malloc(n * sizeof(Keyed<Key>)));
    if (!keyed) return false;
    for (size_t i = 0; i < n; i++) keyed[i] = {read_key(elements[i]), elements[i]};
    std::vector<char*>().swap(elements);
    qsort(keyed, n, sizeof(Keyed<Key>), ascending ? compare_keyed<Key, Compare> : compare_keyed_desc<Key, Compare>);
    elements.resize(n);
    for (size_t i = 0; i < n; i++) elements[i] = keyed[i].text;
    free(keyed);
    return true;
}

int64_t integer_key(const char* text) { return kit::read_strtoll(text ? text : ""); }
double real_key(const char* text) { return strtod(text ? text : "", nullptr); }

// ---- Lists of bare elements ----
//
// Most lists are words with single blanks between them: every element is
// a run of the text itself holding no white space, quote or brace. Such an
// element ends right before the first of those bytes (or the end of the
// text), so its place in the text alone tells where it ends. A list made of
// such elements is sorted as 32-bit places in the text only: its numbers are
// read where they stand, its texts are compared where they stand, and each
// is written out unbraced, as a terminated copy would be.

// For each byte, what it counts as while elements are compared where they
// stand: 0 for a byte that ends a bare element (or the terminator), else
// the byte itself, or its lower case for comparisons without regard to case.
// A terminated copy of the element would show 0 in the same place, so the
// comparisons below agree with strcmp and stricmp_ascii on such copies.
using ByteKeys = std::array<unsigned char, 256>;

constexpr bool ends_bare_element(unsigned char c) {
    return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '"' ||
           c == '{' || c == '}';
}

constexpr ByteKeys byte_keys(bool fold_case) {
    ByteKeys keys{};
    for (unsigned c = 0; c < 256; c++) {
        unsigned char k = static_cast<unsigned char>(c);
        if (fold_case && c >= 'A' && c <= 'Z') k = static_cast<unsigned char>(c + 32);
        keys[c] = ends_bare_element(static_cast<unsigned char>(c)) ? 0 : k;
    }
    return keys;
}

constexpr ByteKeys kExactBytes = byte_keys(false);
constexpr ByteKeys kFoldedBytes = byte_keys(true);

size_t bare_length(const char* at) {
    size_t n = 0;
    while (kExactBytes[static_cast<unsigned char>(at[n])] != 0) n++;
    return n;
}

template <const ByteKeys& Keys>
int compare_bare_text(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int ka = Keys[static_cast<unsigned char>(*a)], kb = Keys[static_cast<unsigned char>(*b)];
        if (ka != kb || ka == 0) return ka - kb;
    }
}

// Sorts the places by the elements found there. Equal elements keep their
// order in the list (and so the order a stable merge gives, whichever way
// the list is sorted), which also makes the order one the sort may rely on.
template <int (*Compare)(const char*, const char*)>
void sort_places(uint32_t* first, uint32_t* last, const char* text, bool ascending) {
    std::sort(first, last, [text, ascending](uint32_t a, uint32_t b) {
        const int c = ascending ? Compare(text + a, text + b) : Compare(text + b, text + a);
        return c != 0 ? c < 0 : a < b;
    });
}

// As sort_places, by the numbers read there. A bare element begins with no
// white space and the byte after it belongs to no number, so the number read
// in place is that of a terminated copy. The sort compares one element with
// many in a row (its pivot, or the element it is inserting), on the same
// side each time: the number last read on each side is kept with its place,
// so that most comparisons read only one number. A place always holds the
// same number, so a kept one is never stale.
void sort_integer_places(uint32_t* first, uint32_t* last, const char* text, bool ascending) {
    struct Read {
        uint32_t place = UINT32_MAX;
        int64_t value = 0;
        int64_t at(const char* text, uint32_t p) {
            if (p != place) {
                place = p;
                value = kit::read_strtoll(text + p);
            }
            return value;
        }
    };
    Read reads[2];
    Read* left = &reads[0];
    Read* right = &reads[1];
    std::sort(first, last, [text, ascending, left, right](uint32_t a, uint32_t b) {
        const int64_t x = left->at(text, a), y = right->at(text, b);
        const int c = ascending ? compare_integers(x, y) : compare_integers(y, x);
        return c != 0 ? c < 0 : a < b;
    });
}

// A real is read once with its place: reading both reals at every
// comparison would cost several times the whole sort. 12 bytes a record.
#pragma pack(push, 4)
struct RealAt {
    double key;
    uint32_t place;
};
#pragma pack(pop)

void sort_reals(std::vector<RealAt>& reals, bool ascending) {
    std::sort(reals.begin(), reals.end(), [ascending](const RealAt& a, const RealAt& b) {
        const int c = ascending ? compare_reals(a.key, b.key) : compare_reals(b.key, a.key);
        return c != 0 ? c < 0 : a.place < b.place;
    });
}

// Hands the place and length of each non-empty element of text to add;
// false as soon as an element is not bare.
template <typename Add>
bool each_bare_element(const char* text, Add add) {
    for (yarelListWalk walk(text); walk.next();) {
        if (walk.length() == 0) continue;
        if (!walk.in_text() || bare_length(walk.place()) != walk.length()) return false;
        add(static_cast<uint32_t>(walk.place() - text), walk.length());
    }
    return true;
}

// The count bare elements at place(0), place(1), ... of text, bytes long
// together, one blank between them, in a block of that size; null when
// there are none.
//
// write_bare_into writes them into out, which has room for them and the
// terminator, and gives their length; place(i) is asked for before element
// i is written.
template <typename Place>
size_t write_bare_into(char* out, const char* text, size_t count, Place place) {
    char* at = out;
    for (size_t i = 0; i < count; i++) {
        const char* e = text + place(i);
        const size_t n = bare_length(e);
        if (i > 0) *at++ = ' ';
        memcpy(at, e, n);
        at += n;
    }
    *at = '\0';
    return static_cast<size_t>(at - out);
}

template <typename Place>
char* write_bare_elements(const char* text, size_t count, size_t bytes, Place place) {
    if (count == 0) return nullptr;
    char* out = static_cast<char*>(malloc(bytes + count));
    if (!out) return nullptr;
    write_bare_into(out, text, count, place);
    return out;
}

// Writes the count bare elements named by the sorted records at out + tail
// (a block of size bytes, the records at its far end; place_of gives the
// place in text of a record's element) from the start of the block, then
// fits the block to the list: element i is written after record i is read
// and, while it ends before record i + 1, the records need no block of their
// own. The list, or null (the block freed) when memory runs out.
template <typename Record, typename PlaceOf>
char* write_sorted_in_block(char* out, size_t size, size_t tail, const char* text, const Record* records,
                            size_t count, PlaceOf place_of) {
    bool apart = true;
    for (size_t i = 0, end = 0; i + 1 < count && apart; i++) {
        end += (i > 0) + bare_length(text + place_of(records[i]));
        apart = end <= tail + sizeof(Record) * (i + 1);
    }
    size_t written;
    if (apart) {
        written = write_bare_into(out, text, count, [&](size_t i) { return place_of(records[i]); });
    } else {
        std::vector<uint32_t> places;
        try {
            places.resize(count);
        } catch (...) {
            free(out);
            return nullptr;
        }
        for (size_t i = 0; i < count; i++) places[i] = place_of(records[i]);
        written = write_bare_into(out, text, count, [&](size_t i) { return places[i]; });
    }
    const size_t used = written + 1;
    if (used < size) {
        if (char* fitted = static_cast<char*>(realloc(out, used))) out = fitted;
    }
    return out;
}

// Integers whose spread fits in 32 bits, each element as one 64-bit word:
// its number's distance from the smallest (from the largest when
// descending) above its place. A plain sort of the words orders them by
// number and equal numbers by place, as sort_integer_places does, but
// reads each number twice in all (once for the spread, once for the word)
// where that sort reads one at most comparisons, and compares words in
// memory instead of texts all over the list. The words are sorted at the
// far end of the block the list is written in, as the places are below.
// Sets *sorted and gives true when done; false, with nothing done, for a
// list that is not bare or whose numbers spread further.
bool sort_packed_integers(const char* text, size_t len, size_t most, bool ascending, char** sorted) {
    const size_t cap = len + 1;
    if (most > (SIZE_MAX - 16) / 8) return false;
    const size_t size = std::max(cap, most * 8 + 8);
    char* out = static_cast<char*>(malloc(size));
    if (!out) return false;
    const size_t first_slot = (size - most * 8) & ~size_t(7);
    uint64_t* slots = reinterpret_cast<uint64_t*>(out + first_slot);
    size_t count = 0;
    int64_t low = INT64_MAX, high = INT64_MIN;
    const bool bare = each_bare_element(text, [&](uint32_t at, size_t) {
        const int64_t v = kit::read_strtoll(text + at);
        low = std::min(low, v);
        high = std::max(high, v);
        slots[count++] = at;
    });
    if (!bare || (count > 0 && static_cast<uint64_t>(high) - static_cast<uint64_t>(low) > UINT32_MAX)) {
        free(out);
        return false;
    }
    if (count == 0) {
        free(out);
        *sorted = nullptr;
        return true;
    }
    const size_t tail = (size - count * 8) & ~size_t(7);
    memmove(out + tail, slots, count * 8);
    slots = reinterpret_cast<uint64_t*>(out + tail);
    for (size_t i = 0; i < count; i++) {
        const uint32_t at = static_cast<uint32_t>(slots[i]);
        const uint64_t v = static_cast<uint64_t>(kit::read_strtoll(text + at));
        const uint64_t distance = ascending ? v - static_cast<uint64_t>(low) : static_cast<uint64_t>(high) - v;
        slots[i] = distance << 32 | at;
    }
    std::sort(slots, slots + count);
    char* list = write_sorted_in_block(out, size, tail, text, slots, count,
                                       [](uint64_t word) { return static_cast<uint32_t>(word); });
    if (!list) return false;
    *sorted = list;
    return true;
}

// The sorted list when every element of text (len bytes) is bare, in
// *sorted (null when there is none); false, with nothing done, otherwise.
// Reals, like integers, are read where they stand: no form of number holds
// a byte that ends a bare element.
bool sort_bare_list(const char* text, size_t len, bool ascending, int16_t nocase, int16_t integer, int16_t real,
                    char** sorted) {
    if (len > UINT32_MAX) return false;
    const size_t most = yarelListElementsAtMost(text, len);
    size_t bytes = 0;
    if (real && !integer) {
        std::vector<RealAt> reals;
        reals.reserve(most);
        const bool bare = each_bare_element(text, [&](uint32_t at, size_t n) {
            reals.push_back({strtod(text + at, nullptr), at});
            bytes += n;
        });
        if (!bare) return false;
        sort_reals(reals, ascending);
        *sorted = write_bare_elements(text, reals.size(), bytes, [&](size_t i) { return reals[i].place; });
        return true;
    }
    if (integer && sort_packed_integers(text, len, most, ascending, sorted)) return true;
    auto sort = [&](uint32_t* first, uint32_t* last) {
        if (integer) sort_integer_places(first, last, text, ascending);
        else if (nocase) sort_places<compare_bare_text<kFoldedBytes>>(first, last, text, ascending);
        else sort_places<compare_bare_text<kExactBytes>>(first, last, text, ascending);
    };
    // The sorted list never needs more bytes than the text. The places are
    // gathered and sorted at the far end of the block it is written in, and
    // the writing moves towards them: when no element written reaches a
    // place not yet read, they need no block of their own.
    const size_t cap = len + 1;
    if (most * 4 + 4 > cap) {
        std::vector<uint32_t> places;
        places.reserve(most);
        const bool bare = each_bare_element(text, [&](uint32_t at, size_t n) {
            places.push_back(at);
            bytes += n;
        });
        if (!bare) return false;
        sort(places.data(), places.data() + places.size());
        *sorted = write_bare_elements(text, places.size(), bytes, [&](size_t i) { return places[i]; });
        return true;
    }
    char* out = static_cast<char*>(malloc(cap));
    if (!out) return false;
    uint32_t* slots = reinterpret_cast<uint32_t*>(out + ((cap - most * 4) & ~size_t(3)));
    size_t count = 0;
    const bool bare = each_bare_element(text, [&](uint32_t at, size_t n) {
        slots[count++] = at;
        bytes += n;
    });
    if (!bare || count == 0) {
        free(out);
        if (bare) *sorted = nullptr;
        return bare;
    }
    const size_t tail = (cap - count * 4) & ~size_t(3);
    memmove(out + tail, slots, count * 4);
    slots = reinterpret_cast<uint32_t*>(out + tail);
    sort(slots, slots + count);
    char* list = write_sorted_in_block(out, cap, tail, text, slots, count, [](uint32_t place) { return place; });
    if (!list) return false;
    *sorted = list;
    return true;
}

}  // namespace

int yarelSortCompareInt(const void* a, const void* b) {
    // Leading white space, an optional sign and decimal digits; values
    // beyond 64 bits stay at the nearest end of the range.
    int64_t x = kit::read_strtoll(element_of(a));
    int64_t y = kit::read_strtoll(element_of(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

int yarelSortCompareIntDesc(const void* a, const void* b) { return yarelSortCompareInt(b, a); }

int yarelSortCompareReal(const void* a, const void* b) {
    return compare_reals(strtod(element_of(a), nullptr), strtod(element_of(b), nullptr));
}

int yarelSortCompareRealDesc(const void* a, const void* b) { return yarelSortCompareReal(b, a); }

char* yarelSortList(const char* text, int16_t order, int16_t nocase, int16_t integer, int16_t real) {
    if (!text || !*text) return nullptr;
    const size_t len = strlen(text);
    char* bare = nullptr;
    if (sort_bare_list(text, len, order == 1, nocase, integer, real, &bare)) return bare;
    // Any other list: the elements of the list splitter, each terminated,
    // in one block (they never need more bytes than the text); empty
    // elements take no part, whatever the splitter gave for them. Their
    // places are kept as offsets until the block is complete.
    std::string pool;
    pool.reserve(len + 1);
    std::vector<char*> elements;
    elements.reserve(yarelListElementsAtMost(text, len));
    for (yarelListWalk walk(text); walk.next();) {
        if (walk.length() == 0) continue;
        elements.push_back(reinterpret_cast<char*>(static_cast<uintptr_t>(pool.size())));
        pool.append(walk.data(), walk.length());
        pool += '\0';
    }
    const int kept = static_cast<int>(elements.size());
    if (kept == 0) return nullptr;
    for (char*& e : elements) e = pool.data() + reinterpret_cast<uintptr_t>(e);

    const bool ascending = order == 1;
    int (*compare)(const void*, const void*);
    if (integer) compare = ascending ? yarelSortCompareInt : yarelSortCompareIntDesc;
    else if (real) compare = ascending ? yarelSortCompareReal : yarelSortCompareRealDesc;
    else if (nocase) compare = ascending ? compare_strings_nocase_asc : compare_strings_nocase_desc;
    else compare = ascending ? compare_strings_asc : compare_strings_desc;
    bool sorted = kept <= 1;
    if (!sorted && integer) sorted = sort_by_number<int64_t, compare_integers>(elements, ascending, integer_key);
    else if (!sorted && real) sorted = sort_by_number<double, compare_reals>(elements, ascending, real_key);
    if (!sorted) qsort(elements.data(), elements.size(), sizeof(char*), compare);

    // Written once into a block of the right size: an element holding a
    // blank goes in braces, one blank between elements.
    size_t size = 0;
    for (const char* e : elements) size += strlen(e) + (strchr(e, ' ') ? 2 : 0) + 1;
    char* out = static_cast<char*>(malloc(size));
    if (!out) return nullptr;
    char* at = out;
    for (size_t i = 0; i < elements.size(); i++) {
        const char* e = elements[i];
        const size_t n = strlen(e);
        const bool brace = memchr(e, ' ', n) != nullptr;
        if (i > 0) *at++ = ' ';
        if (brace) *at++ = '{';
        memcpy(at, e, n);
        at += n;
        if (brace) *at++ = '}';
    }
    *at = '\0';
    return out;
}

namespace {

// lsort list|var ?-descending? ?-decreasing? ?-nocase? ?-integer? ?-real?
int yarelCommandLSort(yarelInterp* interp, int argc, char** argv, void*) {
    int descending = 0, nocase = 0, integer = 0, real = 0;
    const kit::Option options[] = {{"-descending", &descending, nullptr},
                                   {"-decreasing", &descending, nullptr},
                                   {"-nocase", &nocase, nullptr},
                                   {"-integer", &integer, nullptr},
                                   {"-real", &real, nullptr}};
    kit::scan_options(argc, argv, 2, options, std::size(options), nullptr, 0, nullptr);
    const char* text = argv[1];
    if (yarelVar* var = yarelGetVar(interp, argv[1], -1)) text = var->val ? var->val : "";
    kit::take_result(interp, yarelSortList(text, descending ? 0 : 1, int16_t(nocase), int16_t(integer), int16_t(real)));
    return YAREL_OK;
}

}  // namespace

// lsort only reads its words: the evaluator may lend it a variable's value.
void yarelMarkSortReaders() { yarelMarkReadOnlyCommand(yarelCommandLSort, nullptr); }

const yarelCommandSpec yarelListSortCommands[] = {
    {"lsort", yarelCommandLSort, 2, -1},
    {nullptr, nullptr},
};
