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

// Sorts the n elements by the number read from each with read_key.
template <typename Key, int (*Compare)(Key, Key)>
bool sort_by_number(char** elements, int n, bool ascending, Key (*read_key)(const char*)) {
    Keyed<Key>* keyed = static_cast<Keyed<Key>*>(malloc(static_cast<size_t>(n) * sizeof(Keyed<Key>)));
    if (!keyed) return false;
    for (int i = 0; i < n; i++) keyed[i] = {read_key(elements[i]), elements[i]};
    qsort(keyed, static_cast<size_t>(n), sizeof(Keyed<Key>),
          ascending ? compare_keyed<Key, Compare> : compare_keyed_desc<Key, Compare>);
    for (int i = 0; i < n; i++) elements[i] = keyed[i].text;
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
    // The elements of the list splitter, in one block, each terminated;
    // empty elements take no part, whatever the splitter gave for them.
    struct Split {
        std::string pool;
        std::vector<size_t> starts;
    } split;
    split.pool.reserve(strlen(text) + 1);
    yarelEachListElement(text, [](void* context, const char* element, size_t length, bool) {
        if (length == 0) return;
        Split& s = *static_cast<Split*>(context);
        s.starts.push_back(s.pool.size());
        s.pool.append(element, length);
        s.pool += '\0';
    }, &split, nullptr);
    const int kept = static_cast<int>(split.starts.size());
    if (kept == 0) return nullptr;
    std::vector<char*> element_list(split.starts.size());
    for (size_t i = 0; i < split.starts.size(); i++) element_list[i] = &split.pool[split.starts[i]];
    char** elements = element_list.data();

    const bool ascending = order == 1;
    int (*compare)(const void*, const void*);
    if (integer) compare = ascending ? yarelSortCompareInt : yarelSortCompareIntDesc;
    else if (real) compare = ascending ? yarelSortCompareReal : yarelSortCompareRealDesc;
    else if (nocase) compare = ascending ? compare_strings_nocase_asc : compare_strings_nocase_desc;
    else compare = ascending ? compare_strings_asc : compare_strings_desc;
    bool sorted = kept <= 1;
    if (!sorted && integer) sorted = sort_by_number<int64_t, compare_integers>(elements, kept, ascending, integer_key);
    else if (!sorted && real) sorted = sort_by_number<double, compare_reals>(elements, kept, ascending, real_key);
    if (!sorted) qsort(elements, static_cast<size_t>(kept), sizeof(char*), compare);

    // Written in one buffer and copied once, so the text costs its length.
    std::string joined;
    for (int i = 0; i < kept; i++) {
        if (i > 0) joined += ' ';
        const bool brace = strchr(elements[i], ' ') != nullptr;
        if (brace) joined += '{';
        joined += elements[i];
        if (brace) joined += '}';
    }
    char* out = nullptr;
    strcat_dynamic(&out, joined.c_str(), 0);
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

const yarelCommandSpec yarelListSortCommands[] = {
    {"lsort", yarelCommandLSort, 2, -1},
    {nullptr, nullptr},
};
