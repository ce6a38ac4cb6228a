// Reading the process's own memory through the system (ReadProcessMemory
// never faults), the mapping test over VirtualQuery and the memory figures
// of GlobalMemoryStatusEx.
#include "platform/memory_map.h"

#include <windows.h>

#include <cstring>

namespace {
// Answers whether a range of the process's memory can be read, copies such a range without risking
// a fault, and reports the system's memory figures. The copy first walks the range region by
// region with VirtualQuery and accepts committed pages with a readable protection only. Guard
// pages are refused.
bool readable(DWORD protect) {
    if (protect & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    return (protect & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                       PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}
}  // namespace

bool platform_memory_is_mapped(uint64_t address, size_t count) {
    if (count == 0) return true;
    uint64_t end = address + count;
    // The first test catches a sum that wrapped around, the second an address beyond the pointer
    // size, which the cast below would cut.
    if (end < address || end > uint64_t(UINTPTR_MAX)) return false;
    uint64_t at = address;
    while (at < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(uintptr_t(at)), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || !readable(info.Protect)) return false;
        // From 0x1ff0 with count 0x20, a region ending at 0x2000 moves at there, and the next
        // query decides the last 16 bytes.
        uint64_t region_end = uint64_t(reinterpret_cast<uintptr_t>(info.BaseAddress)) + info.RegionSize;
        // Without progress the loop would not end.
        if (region_end <= at) return false;
        at = region_end;
    }
    return true;
}

bool platform_read_own_memory(uint64_t address, void* out, size_t count) {
    if (!out) return false;
    if (count == 0) return true;
    if (!platform_memory_is_mapped(address, count)) return false;
    SIZE_T done = 0;
    // The mapping may change after the test above; the call then fails, and a partial copy counts
    // as failure too.
    return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(uintptr_t(address)), out, count,
                             &done) &&
           done == count;
}

bool platform_memory_status(platform_memory_figures* figures) {
    if (!figures) return false;
    std::memset(figures, 0, sizeof *figures);
    MEMORYSTATUSEX status;
    std::memset(&status, 0, sizeof status);
    // The system call fails unless the structure's size is filled in.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return false;
    figures->total_physical = status.ullTotalPhys;
    figures->available_physical = status.ullAvailPhys;
    figures->total_page = status.ullTotalPageFile;
    figures->available_page = status.ullAvailPageFile;
    figures->total_virtual = status.ullTotalVirtual;
    figures->available_virtual = status.ullAvailVirtual;
    return true;
}
