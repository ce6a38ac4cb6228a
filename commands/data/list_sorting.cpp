#include "commands/data/list_sorting.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Leading white space, an optional sign and decimal digits; values beyond
// 64 bits stay at the nearest end of the range.
int64_t element_integer(const char* text) {
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    return static_cast<int64_t>(value);
}

int compare_reals(double x, double y) {
    const bool x_nan = std::isnan(x), y_nan = std::isnan(y);
    if (x_nan || y_nan) return x_nan == y_nan ? 0 : (x_nan ? -1 : 1);
    if (x > y) return 1;
    if (x < y) return -1;
    return 0;
}

}  // namespace

int yarelSortCompareInt(const void* a, const void* b) {
    int64_t x = element_integer(element_of(a));
    int64_t y = element_integer(element_of(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}

int yarelSortCompareIntDesc(const void* a, const void* b) { return yarelSortCompareInt(b, a); }

int yarelSortCompareReal(const void* a, const void* b) {
    return compare_reals(strtod(element_of(a), nullptr), strtod(element_of(b), nullptr));
}

int yarelSortCompareRealDesc(const void* a, const void* b) { return yarelSortCompareReal(b, a); }

char* yarelSortList(const char* text, int16_t order, int16_t nocase, int16_t integer, int16_t real) {
    if (!text || !*text) return nullptr;
    char** elements = nullptr;
    int count = yarelSplitList(text, &elements, nullptr, 0, 0);
    if (count <= 0 || !elements) {
        argv_free(&elements, count > 0 ? count : 0);
        return nullptr;
    }
    // Empty elements take no part, whatever the splitter gave for them.
    int kept = 0;
    for (int i = 0; i < count; i++) {
        if (elements[i] && *elements[i]) {
            elements[kept++] = elements[i];
        } else {
            free(elements[i]);
        }
    }
    for (int i = kept; i < count; i++) elements[i] = nullptr;

    const bool ascending = order == 1;
    int (*compare)(const void*, const void*);
    if (integer) compare = ascending ? yarelSortCompareInt : yarelSortCompareIntDesc;
    else if (real) compare = ascending ? yarelSortCompareReal : yarelSortCompareRealDesc;
    else if (nocase) compare = ascending ? compare_strings_nocase_asc : compare_strings_nocase_desc;
    else compare = ascending ? compare_strings_asc : compare_strings_desc;
    if (kept > 1) qsort(elements, static_cast<size_t>(kept), sizeof(char*), compare);

    // Written in one buffer and copied once, so the text costs its length.
    std::string joined;
    for (int i = 0; i < kept; i++) {
        if (i > 0) joined += ' ';
        const bool brace = strchr(elements[i], ' ') != nullptr;
        if (brace) joined += '{';
        joined += elements[i];
        if (brace) joined += '}';
    }
    argv_free(&elements, count);
    if (kept == 0) return nullptr;
    char* out = nullptr;
    strcat_dynamic(&out, joined.c_str(), 0);
    return out;
}

int yarelCommandLSort(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    int16_t order = 1, nocase = 0, integer = 0, real = 0;
    for (int i = 2; i < argc; i++) {
        if (!strcmp(argv[i], "-descending") || !strcmp(argv[i], "-decreasing")) order = 0;
        else if (!strcmp(argv[i], "-nocase")) nocase = 1;
        else if (!strcmp(argv[i], "-integer")) integer = 1;
        else if (!strcmp(argv[i], "-real")) real = 1;
    }
    const char* text = argv[1];
    if (yarelVar* var = yarelGetVar(interp, argv[1], -1)) text = var->val ? var->val : "";
    char* sorted = yarelSortList(text, order, nocase, integer, real);
    yarelSetResult(interp, sorted ? sorted : "", 0);
    free(sorted);
    return YAREL_OK;
}

const yarelCommandSpec yarelListSortCommands[] = {
    {"lsort", yarelCommandLSort},
    {nullptr, nullptr},
};
