// Facts about the process and the machine: rights from the user and group
// ids, memory from /proc, names from the system and the resolver's
// configuration, adapters from the interface list.
#ifndef _WIN32  // the Win32 layer is platform/win32/system_info.cpp
#include "platform/system_info.h"

#include <arpa/inet.h>
#include <grp.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <linux/if_packet.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies the whole text or nothing: a text that does not fit leaves an empty string, not a cut
// one. The terminating zero needs room too, so with outsize 8 seven characters fit and eight fail.
bool copy_out(const std::string& s, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (s.size() >= outsize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// pid 0 gives "/proc/self/status" for the name "status", pid 12 gives "/proc/12/status".
std::string proc_file(int pid, const char* name) {
    return "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid)) + "/" + name;
}

// The kB figure of a "Name:   123 kB" line; -1 when the file or line is missing.
int64_t kb_field(const std::string& path, const char* name, bool sum_all = false) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char line[256];
    // Stays -1 until a line matches, so a missing field can be told from a real figure of 0 kB.
    int64_t total = -1;
    size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        // The colon must follow at once, so a name that only begins a longer field name does not
        // match. Reading line[n] stays inside the text, because the n characters before it have
        // matched and it is at worst the terminating zero.
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            int64_t v = std::strtoll(line + n + 1, nullptr, 10);
            total = total < 0 ? v : total + v;
            if (!sum_all) break;
        }
    }
    std::fclose(f);
    return total;
}

// Lines of the resolver's configuration beginning with the word.
std::vector<std::string> resolver_entries(const char* word) {
    std::vector<std::string> found;
    FILE* f = std::fopen("/etc/resolv.conf", "r");
    if (!f) return found;
    char line[512];
    size_t n = std::strlen(word);
    while (std::fgets(line, sizeof line, f)) {
        // A blank must follow the word, so "domain" does not match a longer word that starts with
        // it.
        if (std::strncmp(line, word, n) != 0 || (line[n] != ' ' && line[n] != '\t')) continue;
        char* p = line + n;
        while (*p == ' ' || *p == '\t') ++p;
        // Only the first value on the line is kept: "search a.example b.example" yields
        // "a.example".
        size_t len = std::strcspn(p, " \t\r\n");
        if (len) found.emplace_back(p, len);
    }
    std::fclose(f);
    return found;
}

// False also when the system has no group of that name, so callers can try names that exist only
// on some distributions.
bool in_group_named(const char* name, const std::vector<gid_t>& groups) {
    struct group* g = ::getgrnam(name);
    if (!g) return false;
    for (gid_t id : groups)
        if (id == g->gr_gid) return true;
    return false;
}

// The default gateway of an interface from the kernel's routing table.
std::string default_gateway(const char* ifname) {
    FILE* f = std::fopen("/proc/net/route", "r");
    if (!f) return "0.0.0.0";
    char line[512];
    std::string result = "0.0.0.0";
    while (std::fgets(line, sizeof line, f)) {
        char iface[64];
        unsigned dest = 0, gw = 0;
        // Destination 0 marks the default route. The table's heading line drops out by the count:
        // "%x" takes the "De" of "Destination" and the next "%x" fails, which gives 2 and not 3.
        if (std::sscanf(line, "%63s %x %x", iface, &dest, &gw) == 3 && dest == 0 &&
            std::strcmp(iface, ifname) == 0) {
            in_addr a;
            // The kernel prints the address as the number its network-order bytes form in memory,
            // so it is stored without swapping. On a little-endian machine 0101A8C0 becomes
            // 192.168.1.1.
            a.s_addr = gw;
            char text[INET_ADDRSTRLEN];
            if (::inet_ntop(AF_INET, &a, text, sizeof text)) result = text;
            break;
        }
    }
    std::fclose(f);
    return result;
}

}  // namespace

bool platform_is_elevated() { return ::geteuid() == 0; }

bool platform_is_admin() {
    if (::geteuid() == 0) return true;
    // A size of 0 only asks for the number of groups; the second call fetches them. If either
    // fails, the list is cut to nothing and only the effective group is tested.
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(size_t(n > 0 ? n : 0) + 1);
    n = ::getgroups(n, groups.data());
    groups.resize(n > 0 ? size_t(n) : 0);
    // POSIX leaves open whether getgroups includes the effective group, so it is added here; a
    // duplicate does no harm to the searches.
    groups.push_back(::getegid());
    for (gid_t id : groups)
        if (id == 0) return true;
    for (const char* name : {"sudo", "wheel", "admin"})
        if (in_group_named(name, groups)) return true;
    return false;
}

// The status file counts in units of 1024 bytes: 1500 kB gives 1536000.
int64_t platform_process_resident_bytes(int pid) {
    if (pid < 0) return -1;
    int64_t kb = kb_field(proc_file(pid, "status"), "VmRSS");
    return kb < 0 ? -1 : kb * 1024;
}

int64_t platform_process_private_kb(int pid) {
    if (pid < 0) return -1;
    std::string rollup = proc_file(pid, "smaps_rollup");
    int64_t clean = kb_field(rollup, "Private_Clean");
    int64_t dirty = kb_field(rollup, "Private_Dirty");
    // Both figures must be present, since a -1 for a missing one would spoil the sum. Otherwise,
    // as when the rollup file cannot be opened, the anonymous resident memory stands in.
    if (clean >= 0 && dirty >= 0) return clean + dirty;
    return kb_field(proc_file(pid, "status"), "RssAnon");
}

int platform_process_id() { return int(::getpid()); }

// USER is consulted only when the user database has no name for the id. A name that is found but
// does not fit fails at once.
bool platform_user_name(char* out, size_t outsize) {
    struct passwd* pw = ::getpwuid(::geteuid());
    if (pw && pw->pw_name) return copy_out(pw->pw_name, out, outsize);
    const char* env = std::getenv("USER");
    if (env && *env) return copy_out(env, out, outsize);
    if (out && outsize) out[0] = 0;
    return false;
}

bool platform_host_name(char* out, size_t outsize) {
    char name[256];
    if (::gethostname(name, sizeof name) != 0) {
        if (out && outsize) out[0] = 0;
        return false;
    }
    // gethostname need not terminate a name it had to cut, so the last byte is forced to zero.
    name[sizeof name - 1] = 0;
    return copy_out(name, out, outsize);
}

// Having no domain is not a failure: out becomes empty and the result is true. False means that
// out has no room.
bool platform_domain_name(char* out, size_t outsize) {
    std::vector<std::string> d = resolver_entries("domain");
    if (d.empty()) d = resolver_entries("search");
    std::string domain = d.empty() ? "" : d[0];
    if (domain.empty()) {
        char host[256];
        if (::gethostname(host, sizeof host) == 0) {
            host[sizeof host - 1] = 0;
            const char* dot = std::strchr(host, '.');
            // Everything after the first dot: "pc.lab.example" gives "lab.example".
            if (dot) domain = dot + 1;
        }
    }
    // A lone dot names the DNS root, which counts as no domain.
    if (domain == ".") domain.clear();
    return copy_out(domain, out, outsize);
}

bool platform_dns_server(int n, char* out, size_t outsize) {
    std::vector<std::string> servers = resolver_entries("nameserver");
    if (n < 0 || size_t(n) >= servers.size()) {
        if (out && outsize) out[0] = 0;
        return false;
    }
    return copy_out(servers[size_t(n)], out, outsize);
}

int platform_list_adapters(platform_adapter* out, int max) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return -1;
    std::vector<platform_adapter> found;
    // The system lists an interface once for each of its addresses, so this finds the record by
    // name or adds one with defaults. The reference is good only until the next new record, since
    // push_back may move the vector's contents; each branch below fetches its own.
    auto entry = [&](const char* name) -> platform_adapter& {
        for (platform_adapter& a : found)
            if (std::strcmp(a.name, name) == 0) return a;
        platform_adapter a;
        std::memset(&a, 0, sizeof a);
        std::snprintf(a.name, sizeof a.name, "%s", name);
        a.index = int(::if_nametoindex(name));
        a.type = 1;
        std::strcpy(a.ip_address, "0.0.0.0");
        std::strcpy(a.ip_mask, "0.0.0.0");
        std::snprintf(a.gateway, sizeof a.gateway, "%s", default_gateway(name).c_str());
        found.push_back(a);
        return found.back();
    };
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, which must be ruled out before its
        // family is read.
        if (!i->ifa_name || (i->ifa_flags & IFF_LOOPBACK) || !i->ifa_addr) continue;
        if (i->ifa_addr->sa_family == AF_PACKET) {
            platform_adapter& a = entry(i->ifa_name);
            const sockaddr_ll* ll = reinterpret_cast<const sockaddr_ll*>(i->ifa_addr);
            // Capped at the size of the hardware array; longer addresses exist, such as the 20
            // bytes of InfiniBand.
            a.hardware_length = ll->sll_halen > 8 ? 8 : ll->sll_halen;
            std::memcpy(a.hardware, ll->sll_addr, size_t(a.hardware_length));
            a.type = ll->sll_hatype == ARPHRD_ETHER ? 6 : ll->sll_hatype == ARPHRD_IEEE80211 ? 71 : 1;
        } else if (i->ifa_addr->sa_family == AF_INET) {
            platform_adapter& a = entry(i->ifa_name);
            // An address already set stays, so further IPv4 addresses of the interface are passed
            // over and the mask belongs to the address kept.
            if (std::strcmp(a.ip_address, "0.0.0.0") != 0) continue;
            const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
            ::inet_ntop(AF_INET, &in->sin_addr, a.ip_address, sizeof a.ip_address);
            if (i->ifa_netmask) {
                const sockaddr_in* m = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask);
                ::inet_ntop(AF_INET, &m->sin_addr, a.ip_mask, sizeof a.ip_mask);
            }
        }
    }
    ::freeifaddrs(list);
    int n = 0;
    for (const platform_adapter& a : found) {
        // Counting goes on past max: with three adapters and max 2, two records are written and 3
        // is returned. Callers must not read beyond max; a null out just counts.
        if (out && n < max) out[n] = a;
        ++n;
    }
    return n;
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool platform_file_exists(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0;
}

bool platform_random_bytes(void* out, size_t n) {
    unsigned char* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        // The kernel may deliver fewer bytes than asked for, so the loop continues behind those
        // received. After a failure the front of the buffer may already be filled.
        ssize_t got = ::getrandom(p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}
#endif  // _WIN32
