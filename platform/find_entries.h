// The listing behind a platform_find_handle, shared by both systems' folder
// searches: each search fills the entries at once, then hands them out in
// order (platform_find_next).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/filesystem.h"

struct platform_find_handle {
    std::vector<platform_find_data> entries;
    size_t next = 0;
};

// Orders a folder's entries as a listing shows them: "." first, ".." next,
// then the names with ASCII letters folded (ties by their exact bytes).
void platform_sort_find_entries(std::vector<platform_find_data>& entries);

// Hands out the first entry of a filled handle; with no entries the handle
// is deleted and null returned.
platform_find_handle* platform_find_begin(platform_find_handle* handle, platform_find_data* out);
