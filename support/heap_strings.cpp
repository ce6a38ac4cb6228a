// Heap strings and string arrays.
#include "support/heap_strings.h"
#include "support/strings.h"

#include <cstdlib>
#include <cstring>

namespace {

// Length of text up to its terminator, but at most n bytes (text need not be
// terminated within n bytes).
size_t bounded_length(const char* text, size_t n)
{
    const void* end = std::memchr(text, 0, n);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - text) : n;
}

char* copy_string(const char* s)
{
    if (!s) return nullptr;
    size_t n = std::strlen(s);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, s, n + 1);
    return out;
}

}  // namespace

char* strcat_dynamic(char** s, const char* add, int n)
{
    if (!s) return nullptr;
    if (!add) return *s;
    // The length is measured before the block can move, and it leaves out the terminator, which is
    // written separately at the end.
    size_t add_len = n > 0 ? bounded_length(add, static_cast<size_t>(n)) : std::strlen(add);
    if (!*s) {
        char* block = static_cast<char*>(std::malloc(add_len + 1));
        if (block) {
            std::memcpy(block, add, add_len);
            block[add_len] = 0;
        }
        *s = block;
        return block;
    }
    size_t old_len = std::strlen(*s);
    // add may point into *s itself: remember its offset across the realloc.
    const char* old = *s;
    bool inside = add >= old && add <= old + old_len;
    size_t offset = inside ? static_cast<size_t>(add - old) : 0;
    // The block holds the old text, the added bytes and one terminator: "ab" plus "cd" asks for 2
    // + 2 + 1 = 5 bytes.
    char* block = static_cast<char*>(std::realloc(*s, old_len + add_len + 1));
    // A failed realloc leaves the old block allocated, so it must be freed before the holder is
    // cleared, or it would leak. strcatchar_dynamic differs here and keeps the old string.
    if (!block) {
        std::free(*s);
        *s = nullptr;
        return nullptr;
    }
    const char* src = inside ? block + offset : add;
    // The terminator is written after the copy, because an add inside *s ends at the old
    // terminator, which the first copied byte overwrites. With *s "abc" and add pointing at its
    // "bc", offset is 1, two bytes go to index 3 and the result is "abcbc".
    std::memmove(block + old_len, src, add_len);
    block[old_len + add_len] = 0;
    *s = block;
    return block;
}

char* strcatchar_dynamic(char** s, char c)
{
    if (!s) return nullptr;
    size_t len = *s ? std::strlen(*s) : 0;
    // One extra byte is for c and one for the terminator. A null holder works because realloc of
    // null acts as malloc.
    char* block = static_cast<char*>(std::realloc(*s, len + 2));
    if (!block) return nullptr;  // the old string stays in *s
    block[len] = c;
    block[len + 1] = 0;
    *s = block;
    return block;
}

char* free_dynamic(char** s)
{
    if (s && *s) {
        std::free(*s);
        *s = nullptr;
    }
    return nullptr;
}

// With src, the old string pointers are carried over into the enlarged block. Without src, a
// second array of fresh copies replaces the old one, so string pointers taken from the array
// earlier are dead after a successful call.
int argv_append(char*** arr, int count, char** src, int n, int max)
{
    if (!arr) return 0;
    if (n <= 0) return count;
    if (count < 0) count = 0;
    if (src) {
        if (max < 0) return count;
        if (max > 0 && max < count) max = count;
        // The sum is formed in 64 bits so that it cannot overflow an int before the checks. With
        // count 3, n 5 and max 6, wanted becomes 6 and added 2, so only src[0] and src[1] are
        // read.
        long long wanted = static_cast<long long>(count) + n;
        if (max > 0 && wanted > max) wanted = max;
        if (wanted > 0x7fffffff) return count;
        int new_count = static_cast<int>(wanted);
        if (new_count == count) return count;
        int added = new_count - count;
        // Copy first so a failure leaves the array untouched.
        char** copies = static_cast<char**>(std::calloc(static_cast<size_t>(added), sizeof(char*)));
        if (!copies) return count;
        for (int i = 0; i < added; i++) {
            // copy_string returns null for a null entry too, so src[i] is tested first to tell an
            // empty slot from a failed allocation.
            if (src[i] && !(copies[i] = copy_string(src[i]))) {
                for (int j = 0; j < i; j++) std::free(copies[j]);
                std::free(copies);
                return count;
            }
        }
        char** grown = static_cast<char**>(std::realloc(*arr, static_cast<size_t>(new_count) * sizeof(char*)));
        if (!grown) {
            for (int j = 0; j < added; j++) std::free(copies[j]);
            std::free(copies);
            return count;
        }
        // Only the pointers move: the grown array now owns the strings, and just the temporary
        // block is freed.
        std::memcpy(grown + count, copies, static_cast<size_t>(added) * sizeof(char*));
        std::free(copies);
        *arr = grown;
        return new_count;
    }
    // No source: grow by n null slots, keeping copies of the old strings.
    if (!*arr) return count;
    long long wanted = static_cast<long long>(count) + n;
    if (wanted > 0x7fffffff) return count;
    int new_count = static_cast<int>(wanted);
    char** fresh = static_cast<char**>(std::calloc(static_cast<size_t>(new_count), sizeof(char*)));
    if (!fresh) return count;
    // With count 5, n 2 and max 3 the new array has 7 slots: 0 to 2 get copies, and 3 to 6 stay
    // null from calloc.
    int keep = (max > 0 && max < count) ? max : count;
    for (int i = 0; i < keep; i++) {
        if ((*arr)[i] && !(fresh[i] = copy_string((*arr)[i]))) {
            for (int j = 0; j < i; j++) std::free(fresh[j]);
            std::free(fresh);
            return count;
        }
    }
    // The old array is released only once every copy exists, so each earlier return can leave it
    // as it was.
    argv_free(arr, count);
    *arr = fresh;
    return new_count;
}

int argv_free(char*** arr, int count)
{
    if (!arr || !*arr) return 0;
    for (int i = 0; i < count; i++) std::free((*arr)[i]);
    std::free(*arr);
    *arr = nullptr;
    return 0;
}

int argv_remove(char*** arr, int* count, const char* name, int16_t nocase)
{
    if (!count) return 0;
    if (!arr || !*arr || !name || !*name) return *count;
    int n = *count;
    int found = -1;
    for (int i = 0; i < n; i++) {
        const char* entry = (*arr)[i];
        if (!entry) continue;
        if (nocase ? equals_nocase_ascii(entry, name) : std::strcmp(entry, name) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) return n;
    std::free((*arr)[found]);
    // Moving the last entry avoids shifting the rest but changes the order: removing b from a, b,
    // c, d leaves a, d, c.
    if (found != n - 1) (*arr)[found] = (*arr)[n - 1];
    (*arr)[n - 1] = nullptr;
    n--;
    *count = n;
    // Zero entries are handled apart, because realloc to size 0 has no portable result.
    if (n == 0) {
        std::free(*arr);
        *arr = nullptr;
    } else {
        char** shrunk = static_cast<char**>(std::realloc(*arr, static_cast<size_t>(n) * sizeof(char*)));
        if (shrunk) *arr = shrunk;  // a failed shrink keeps the larger block
    }
    return n;
}

char** argv_alloc(char*** arr, int count, int each_size)
{
    if (!arr) return nullptr;
    if (count <= 0) return *arr;
    char** fresh = static_cast<char**>(std::calloc(static_cast<size_t>(count), sizeof(char*)));
    if (!fresh) {
        *arr = nullptr;
        return nullptr;
    }
    if (each_size > 0) {
        for (int i = 0; i < count; i++) {
            fresh[i] = static_cast<char*>(std::calloc(static_cast<size_t>(each_size) + 1, 1));
            if (!fresh[i]) {
                // Slot i itself failed, so only the i slots before it hold buffers to free.
                argv_free(&fresh, i);
                *arr = nullptr;
                return nullptr;
            }
        }
    }
    *arr = fresh;
    return fresh;
}
