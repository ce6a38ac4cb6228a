// The process's own memory: reading bytes at an address given as a number
// without risking a fault, and the machine's memory figures.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies count bytes from address into out when every byte belongs to a
// readable mapping of this process; false (and out unspecified) otherwise.
// Never faults, whatever the address.
bool platform_read_own_memory(uint64_t address, void* out, size_t count);

// True when every byte of [address, address + count) lies in a readable
// mapping of this process (as /proc/self/maps lists them now).
bool platform_memory_is_mapped(uint64_t address, size_t count);

// Memory figures in bytes. Physical memory and the swap space come from
// /proc/meminfo (the swap standing for the page file); the virtual address
// space is the user half of the 48-bit address space, less what this
// process has mapped.
struct platform_memory_figures {
    uint64_t total_physical;
    uint64_t available_physical;
    uint64_t total_page;
    uint64_t available_page;
    uint64_t total_virtual;
    uint64_t available_virtual;
};
// Fills figures; false (figures zeroed) when /proc/meminfo (on Windows the
// system's memory status) cannot be read, and false for a null figures.
bool platform_memory_status(platform_memory_figures* figures);
