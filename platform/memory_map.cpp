/*
 * Answers whether addresses are readable, copies bytes from them and gathers memory figures, all
 * through the kernel's view of the process. A read is first tried as a system call, which reports
 * a bad address as an error instead of raising a signal. Only when that call is unavailable does
 * it fall back on the same walk of the mappings that answers the plain query.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/memory_map.cpp
#include "platform/memory_map.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// The user half of the 48-bit address space (the last page is never mapped).
constexpr uint64_t user_address_space = 0x7ffffffff000ULL;

// Works on the half-open range [address, end). covered is the first byte not yet proven readable:
// for 0x1500 to 0x3000 with readable mappings 0x1000-0x2000 and 0x2000-0x3000, it moves from
// 0x1500 to 0x2000 to 0x3000, and the walk succeeds.
bool range_is_mapped(uint64_t address, uint64_t end) {
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps) return false;
    char line[512];
    uint64_t covered = address;
    bool done = false;
    // Mappings are listed in address order; walk them while they cover the
    // range without a gap.
    while (!done && fgets(line, sizeof line, maps)) {
        uint64_t lo = 0, hi = 0;
        char perms[8] = {0};
        // A line longer than the buffer arrives in pieces, and a piece that does not parse as a
        // range is passed over.
        if (sscanf(line, "%" SCNx64 "-%" SCNx64 " %7s", &lo, &hi, perms) != 3) continue;
        if (hi <= covered) continue;
        // A start above covered means a gap, and since the list is ordered no later mapping can
        // fill it.
        if (lo > covered || perms[0] != 'r') break;
        covered = hi;
        if (covered >= end) done = true;
    }
    fclose(maps);
    return done;
}

}  // namespace

bool platform_memory_is_mapped(uint64_t address, size_t count) {
    if (count == 0) return true;
    uint64_t end = address + count;
    // A sum that wraps past 2^64 comes out smaller than address and is rejected.
    if (end < address) return false;
    return range_is_mapped(address, end);
}

bool platform_read_own_memory(uint64_t address, void* out, size_t count) {
    if (count == 0) return true;
    if (!out) return false;
    uint64_t end = address + count;
    if (end < address || end > user_address_space) return false;
    struct iovec local = {out, count};
    struct iovec remote = {reinterpret_cast<void*>(static_cast<uintptr_t>(address)), count};
    errno = 0;
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (got == static_cast<ssize_t>(count)) return true;
    // A short count, or EFAULT, means part of the range cannot be read, so the fallback would not
    // help. Other errors concern the call itself and go on to the mappings.
    if (got >= 0 || errno == EFAULT || errno == ESRCH) return false;
    // The call is refused here (no such service, or not permitted): check the
    // mappings and copy directly.
    if (!range_is_mapped(address, end)) return false;
    memcpy(out, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), count);
    return true;
}

bool platform_memory_status(platform_memory_figures* figures) {
    if (!figures) return false;
    memset(figures, 0, sizeof *figures);
    FILE* info = fopen("/proc/meminfo", "r");
    if (!info) return false;
    char line[256];
    uint64_t mem_total = 0, mem_available = 0, mem_free = 0, swap_total = 0, swap_free = 0;
    bool have_available = false;
    while (fgets(line, sizeof line, info)) {
        char key[64];
        uint64_t kb = 0;
        if (sscanf(line, "%63[^:]: %" SCNu64, key, &kb) != 2) continue;
        if (!strcmp(key, "MemTotal")) mem_total = kb;
        else if (!strcmp(key, "MemAvailable")) { mem_available = kb; have_available = true; }
        else if (!strcmp(key, "MemFree")) mem_free = kb;
        else if (!strcmp(key, "SwapTotal")) swap_total = kb;
        else if (!strcmp(key, "SwapFree")) swap_free = kb;
    }
    fclose(info);
    figures->total_physical = mem_total * 1024;
    // Kernels that do not report MemAvailable leave the flag unset, and MemFree stands in. The
    // flag keeps a reported 0 distinct from a missing line. The file counts in units of 1024
    // bytes.
    figures->available_physical = (have_available ? mem_available : mem_free) * 1024;
    figures->total_page = swap_total * 1024;
    figures->available_page = swap_free * 1024;
    figures->total_virtual = user_address_space;
    uint64_t mapped_kb = 0;
    if (FILE* status = fopen("/proc/self/status", "r")) {
        while (fgets(line, sizeof line, status)) {
            if (sscanf(line, "VmSize: %" SCNu64, &mapped_kb) == 1) break;
        }
        fclose(status);
    }
    uint64_t mapped = mapped_kb * 1024;
    // Clamped at 0, because the unsigned subtraction would otherwise wrap to a huge figure.
    figures->available_virtual = mapped < user_address_space ? user_address_space - mapped : 0;
    return mem_total > 0;
}
#endif  // _WIN32
