#include "commands/data/list_sorting.h"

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
    // The elements of the list splitter, each terminated, in one block
    // (they never need more bytes than the text); empty elements take no
    // part, whatever the splitter gave for them. Their places are kept as
    // offsets until the block is complete.
    const size_t len = strlen(text);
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
