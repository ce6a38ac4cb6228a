// Facts about the process and the machine from the system: rights, memory
// figures, the user, the host and its network, random bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// True when the process runs with the effective user root.
bool platform_is_elevated();
// True when the effective user is root, or the user belongs to the group
// root, sudo, wheel or admin.
bool platform_is_admin();

// Resident set size of a process in bytes (/proc/<pid>/status VmRSS); -1
// when it cannot be read (no such process). pid 0 is this process.
int64_t platform_process_resident_bytes(int pid);
// Private resident memory of a process in KB (private clean and dirty pages
// of /proc/<pid>/smaps_rollup, else RssAnon of its status); -1 when it
// cannot be read. pid 0 is this process.
int64_t platform_process_private_kb(int pid);
// This process's id.
int platform_process_id();

// The login name of the effective user into out; false when unknown or it
// does not fit.
bool platform_user_name(char* out, size_t outsize);
// The host's name; false when unknown or it does not fit.
bool platform_host_name(char* out, size_t outsize);
// The host's DNS domain (the "domain" or first "search" entry of the
// resolver's configuration, else the domain part of the host name); empty
// when none.
bool platform_domain_name(char* out, size_t outsize);
// The n-th (from 0) name server of the resolver's configuration; false
// when there is none.
bool platform_dns_server(int n, char* out, size_t outsize);

// One network adapter (an interface other than the loopback).
struct platform_adapter {
    char name[64];
    int index;
    unsigned char hardware[8];
    int hardware_length;
    int type;               // 6 Ethernet, 71 wireless, 1 other
    char ip_address[16];    // first IPv4 address, "0.0.0.0" when none
    char ip_mask[16];
    char gateway[16];       // default gateway through it, "0.0.0.0" when none
};
// Fills out with at most max adapters; the number found, -1 when the
// interfaces cannot be listed.
int platform_list_adapters(platform_adapter* out, int max);

// True when something exists at path (a file, a folder, ...).
bool platform_file_exists(const char* path);

// n random bytes from the system's generator; false when it fails.
bool platform_random_bytes(void* out, size_t n);
