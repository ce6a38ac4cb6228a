/*
 * Checks reading the process's own memory by numeric address, asking whether a range is mapped,
 * and the system's memory figures. Reads and mapping queries are tried on the same ranges, since
 * both must agree on what is accessible. The end of the stack mapping, taken from the Linux
 * process map, supplies a boundary that a range can cross.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/memory_map.h"

namespace {

uint64_t address_of(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

// The end of the main thread's stack mapping, 0 when not listed.
uint64_t stack_mapping_end() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("[stack]") == std::string::npos) continue;
        uint64_t lo = 0, hi = 0;
        // A line starts with the range as two hexadecimal numbers joined by a dash. The second is
        // the first address after the mapping.
        if (sscanf(line.c_str(), "%" SCNx64 "-%" SCNx64, &lo, &hi) == 2) return hi;
    }
    return 0;
}

}  // namespace

TEST(MemoryMap, ReadsOwnMemory) {
    auto heap = std::make_unique<unsigned char[]>(300);
    // The values are cut to a byte, so index 37 holds 259 - 256 = 3. The varied pattern reveals a
    // copy that is shifted or incomplete.
    for (int i = 0; i < 300; i++) heap[i] = static_cast<unsigned char>(i * 7);
    unsigned char copy[300] = {0};
    ASSERT_TRUE(platform_read_own_memory(address_of(heap.get()), copy, sizeof copy));
    EXPECT_EQ(memcmp(copy, heap.get(), sizeof copy), 0);
    EXPECT_TRUE(platform_memory_is_mapped(address_of(heap.get()), 300));
    static const char text[] = "read-only data";
    char out[sizeof text] = {0};
    ASSERT_TRUE(platform_read_own_memory(address_of(text), out, sizeof text));
    EXPECT_STREQ(out, text);
    // nothing to read is always possible
    EXPECT_TRUE(platform_read_own_memory(0, out, 0));
}

TEST(MemoryMap, RefusesAddressesOutsideTheMappings) {
    unsigned char out[16];
    // The list covers the null page, addresses outside user space and a start so high that adding
    // 16 bytes would wrap around to zero.
    const uint64_t bad[] = {0, 8, 4095, UINT64_MAX - 3, 0x7ffffffff000ULL, 0xffff800000000000ULL};
    for (uint64_t address : bad) {
        EXPECT_FALSE(platform_read_own_memory(address, out, sizeof out)) << address;
        EXPECT_FALSE(platform_memory_is_mapped(address, sizeof out)) << address;
    }
    EXPECT_FALSE(platform_read_own_memory(address_of(out), nullptr, 4));
#ifdef _WIN32
    GTEST_SKIP() << "the end of a mapping is read from /proc/self/maps, which Windows does not have";
#endif
    // a range that starts inside a mapping but runs past its end
    const uint64_t end = stack_mapping_end();
    ASSERT_NE(end, 0u);
    // The last eight bytes of the mapping can be read. Sixteen from the same start run eight past
    // the end, and the whole request must then be refused.
    EXPECT_TRUE(platform_read_own_memory(end - 8, out, 8));
    EXPECT_TRUE(platform_memory_is_mapped(end - 8, 8));
    EXPECT_FALSE(platform_read_own_memory(end - 8, out, 16));
    EXPECT_FALSE(platform_memory_is_mapped(end - 8, 16));
}

TEST(MemoryMap, MemoryFigures) {
    platform_memory_figures f;
    ASSERT_TRUE(platform_memory_status(&f));
    EXPECT_GT(f.total_physical, 0u);
    EXPECT_LE(f.available_physical, f.total_physical);
    EXPECT_LE(f.available_page, f.total_page);
    EXPECT_GT(f.available_virtual, 0u);
    EXPECT_LT(f.available_virtual, f.total_virtual);
    EXPECT_FALSE(platform_memory_status(nullptr));
}
