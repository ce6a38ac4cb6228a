// Facts about the process and the machine from Win32: the token's elevation
// and group, process memory (psapi, looked up by name), the user
// (GetUserNameA), the computer's DNS names, the resolver and adapters of the
// IP Helper (iphlpapi, looked up by name) and the system's random bytes.
#include "platform/system_info.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/win32/win32_util.h"

namespace {

// Copies the whole text or nothing: four characters need an outsize of 5, and a smaller buffer
// receives an empty string and false.
bool copy_out(const char* text, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    size_t n = std::strlen(text);
    if (n + 1 > outsize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text, n + 1);
    return true;
}

// PROCESS_MEMORY_COUNTERS_EX of psapi.
struct memory_counters {
    // The structure is passed straight to the system function, so the order and types of the
    // fields must stay as they are.
    DWORD cb;
    DWORD PageFaultCount;
    SIZE_T PeakWorkingSetSize;
    SIZE_T WorkingSetSize;
    SIZE_T QuotaPeakPagedPoolUsage;
    SIZE_T QuotaPagedPoolUsage;
    SIZE_T QuotaPeakNonPagedPoolUsage;
    SIZE_T QuotaNonPagedPoolUsage;
    SIZE_T PagefileUsage;
    SIZE_T PeakPagefileUsage;
    SIZE_T PrivateUsage;
};

// Process id 0 stands for the current process. Another process has to be opened first, which fails
// if it is gone or access is refused.
bool process_memory(int pid, memory_counters* out) {
    typedef BOOL(WINAPI * Fn)(HANDLE, memory_counters*, DWORD);
    auto fn = reinterpret_cast<Fn>(platform_win32_entry("psapi.dll", "GetProcessMemoryInfo"));
    // The same function is exported by kernel32 under a K32 name on newer systems, so it serves
    // when psapi has no entry.
    if (!fn) fn = reinterpret_cast<Fn>(platform_win32_entry("kernel32.dll", "K32GetProcessMemoryInfo"));
    if (!fn) return false;
    HANDLE process = pid == 0 ? GetCurrentProcess()
                              : OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, DWORD(pid));
    if (!process) return false;
    std::memset(out, 0, sizeof *out);
    out->cb = sizeof *out;
    bool ok = fn(process, out, sizeof *out) != FALSE;
    // GetCurrentProcess gives a pseudo handle that needs no closing; the one from OpenProcess
    // does.
    if (pid != 0) CloseHandle(process);
    return ok;
}

// The result points into storage, and so do the list entries linked from it, so storage must
// outlive their use and must not be resized meanwhile.
FIXED_INFO* network_params(std::vector<char>& storage) {
    typedef DWORD(WINAPI * Fn)(PFIXED_INFO, PULONG);
    auto fn = reinterpret_cast<Fn>(platform_win32_entry("iphlpapi.dll", "GetNetworkParams"));
    if (!fn) return nullptr;
    ULONG size = 0;
    // The first call, without a buffer, is expected to fail with ERROR_BUFFER_OVERFLOW and to put
    // the needed size in size.
    if (fn(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return nullptr;
    storage.resize(size);
    FIXED_INFO* info = reinterpret_cast<FIXED_INFO*>(storage.data());
    return fn(info, &size) == ERROR_SUCCESS ? info : nullptr;
}

}  // namespace

bool platform_is_elevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
                    elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

bool platform_is_admin() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    // Builds the SID of the built-in Administrators group from two sub-authorities, 32 and 544. It
    // is allocated by the system and must go back through FreeSid.
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
        return false;
    BOOL member = FALSE;
    // A null token means the caller's own. The group counts only when enabled, so an administrator
    // running without elevation is not a member here.
    if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
    FreeSid(admins);
    return member != FALSE || platform_is_elevated();
}

// Returns bytes, or -1 when the process cannot be queried; platform_process_private_kb uses the
// same -1 but counts in units of 1024 bytes.
int64_t platform_process_resident_bytes(int pid) {
    memory_counters c;
    if (!process_memory(pid, &c)) return -1;
    return int64_t(c.WorkingSetSize);
}

int64_t platform_process_private_kb(int pid) {
    memory_counters c;
    if (!process_memory(pid, &c)) return -1;
    // Systems that keep no private count give the page-file commit, which
    // is the same figure.
    return int64_t((c.PrivateUsage ? c.PrivateUsage : c.PagefileUsage) / 1024);
}

int platform_process_id() { return int(GetCurrentProcessId()); }

bool platform_user_name(char* out, size_t outsize) {
    char name[257];
    DWORD n = sizeof name;
    // GetUserNameA counts the terminator in n. If it fails, out is not touched, whereas a buffer
    // that is too small is emptied by copy_out.
    if (!GetUserNameA(name, &n)) return false;
    return copy_out(name, out, outsize);
}

bool platform_host_name(char* out, size_t outsize) {
    char name[256];
    DWORD n = sizeof name;
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &n) || n == 0) {
        // The first call may have changed n, so the size is set again before falling back to the
        // NetBIOS name.
        n = sizeof name;
        if (!GetComputerNameA(name, &n)) return false;
    }
    return copy_out(name, out, outsize);
}

// True does not promise a domain: when neither the computer name nor the IP Helper gives one, the
// result is true with an empty string.
bool platform_domain_name(char* out, size_t outsize) {
    char name[256] = "";
    DWORD n = sizeof name;
    if (!GetComputerNameExA(ComputerNameDnsDomain, name, &n)) name[0] = 0;
    if (!name[0]) {
        std::vector<char> storage;
        FIXED_INFO* info = network_params(storage);
        if (info) std::snprintf(name, sizeof name, "%s", info->DomainName);
    }
    return copy_out(name, out, outsize);
}

// n counts from 0. The first server is stored inside the structure itself and later ones are
// linked from it, so n = 2 follows two links; running off the list gives false.
bool platform_dns_server(int n, char* out, size_t outsize) {
    std::vector<char> storage;
    FIXED_INFO* info = network_params(storage);
    if (!info || n < 0) return false;
    IP_ADDR_STRING* entry = &info->DnsServerList;
    for (int i = 0; entry && i < n; ++i) entry = entry->Next;
    if (!entry || !entry->IpAddress.String[0]) return false;
    return copy_out(entry->IpAddress.String, out, outsize);
}

// Returns the number of entries filled, 0 when there are no adapters, or -1 on failure. Adapters
// beyond max are left out without notice, so a result equal to max may be incomplete.
int platform_list_adapters(platform_adapter* out, int max) {
    typedef DWORD(WINAPI * Fn)(PIP_ADAPTER_INFO, PULONG);
    auto fn = reinterpret_cast<Fn>(platform_win32_entry("iphlpapi.dll", "GetAdaptersInfo"));
    if (!fn) return -1;
    ULONG size = 0;
    // As in network_params, the first call asks for the size alone. ERROR_NO_DATA is a valid
    // answer, not a failure.
    DWORD rc = fn(nullptr, &size);
    if (rc == ERROR_NO_DATA) return 0;
    if (rc != ERROR_BUFFER_OVERFLOW || size == 0) return -1;
    std::vector<char> storage(size);
    IP_ADAPTER_INFO* list = reinterpret_cast<IP_ADAPTER_INFO*>(storage.data());
    if (fn(list, &size) != ERROR_SUCCESS) return -1;
    int count = 0;
    for (IP_ADAPTER_INFO* a = list; a && count < max; a = a->Next) {
        platform_adapter& o = out[count++];
        std::memset(&o, 0, sizeof o);
        std::snprintf(o.name, sizeof o.name, "%s", a->AdapterName);
        o.index = int(a->Index);
        // The length is cut to 8 before the copy, which uses it as its byte count; a usual 6-byte
        // Ethernet address passes unchanged.
        o.hardware_length = int(a->AddressLength > 8 ? 8 : a->AddressLength);
        std::memcpy(o.hardware, a->Address, size_t(o.hardware_length));
        // Reduces the type to three values: Ethernet becomes 6, 71 stays 71 and the rest become 1,
        // so a loopback adapter of type 24 is reported as 1.
        o.type = a->Type == MIB_IF_TYPE_ETHERNET ? 6 : a->Type == 71 ? 71 : 1;
        std::snprintf(o.ip_address, sizeof o.ip_address, "%s",
                      a->IpAddressList.IpAddress.String[0] ? a->IpAddressList.IpAddress.String : "0.0.0.0");
        std::snprintf(o.ip_mask, sizeof o.ip_mask, "%s",
                      a->IpAddressList.IpMask.String[0] ? a->IpAddressList.IpMask.String : "0.0.0.0");
        std::snprintf(o.gateway, sizeof o.gateway, "%s",
                      a->GatewayList.IpAddress.String[0] ? a->GatewayList.IpAddress.String : "0.0.0.0");
    }
    return count;
}

bool platform_file_exists(const char* path) {
    // Directories count as well, since they have attributes too.
    return path && *path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// On false the buffer may be partly filled and must not be used as random data.
bool platform_random_bytes(void* out, size_t n) {
    // RtlGenRandom, exported by advapi32 as SystemFunction036.
    typedef BOOLEAN(WINAPI * Fn)(PVOID, ULONG);
    auto fn = reinterpret_cast<Fn>(platform_win32_entry("advapi32.dll", "SystemFunction036"));
    if (!fn) return false;
    unsigned char* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        // The function takes a ULONG length, so larger requests are split: 150000 bytes go as
        // 65536, 65536 and 18928.
        ULONG step = n > 65536 ? 65536 : ULONG(n);
        if (!fn(p, step)) return false;
        p += step;
        n -= step;
    }
    return true;
}
