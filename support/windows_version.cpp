// The operating-system version from the query, the true-version query and
// probing, with its name and its version texts.
#include "support/windows_version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/support_state.h"
#include "support/strings.h"
#include "support/system_strings.h"

namespace {

// Results kept between calls, overwritten by each.
char (&service_pack_text)[128] = supportState.service_pack_text;
// Holds any "major.minor" pair of 32-bit numbers.
char (&version_text)[24] = supportState.version_text;

// Callers test each table entry before they call through it, because a platform may leave entries
// null.
const platform_version_services* services() { return platform_version_services_current(); }

// Zeroing the record first means a failed or absent service leaves zeros behind, not stack
// garbage. The extended flag is passed straight to the service.
bool query(platform_os_version* out, bool extended) {
    std::memset(out, 0, sizeof *out);
    return services()->get_version && services()->get_version(out, extended);
}

struct version_name {
    const char* key;
    const char* name;
};

const version_name version_names[] = {
    {"3.1", "NT"}, {"3.51", "NT"}, {"4.0", "NT"}, {"4.1", "98"}, {"4.9", "ME"},
    {"5.0", "2000"}, {"5.1", "XP"}, {"5.2", "2003/XP64"}, {"6.0", "Vista/Server 2008"},
    {"6.1", "7/Server 2008R2"}, {"6.2", "8/Server 2012"}, {"6.3", "8.1/Server 2012R2"},
    {"6.4", "10/Server 2016"}, {"6.5", "12/Server 2019"},
};

}  // namespace

bool rtl_get_version(platform_os_version* out) {
    if (!out) return false;
    std::memset(out, 0, sizeof *out);
    return services()->true_version && services()->true_version(out);
}

// A failed query gives 0, which the other routines read as "below 5", so they then take the branch
// for old versions.
uint32_t os_major_version() {
    platform_os_version v;
    return query(&v, false) ? v.major : 0;
}

uint32_t os_minor_version() {
    platform_os_version v;
    return query(&v, false) ? v.minor : 0;
}

uint32_t os_build_number() {
    platform_os_version v;
    // From major 5 on the build comes from the true version alone. If that service fails the
    // answer is 0, with no fall back to the query's build.
    if (os_major_version() < 5) return query(&v, false) ? v.build : 0;
    return rtl_get_version(&v) ? v.build : 0;
}

// The result points at shared storage that the next call overwrites, so copy it to keep it. Texts
// over 127 characters are cut.
const char* os_service_pack() {
    platform_os_version v;
    if (os_major_version() < 5 || !query(&v, false)) return nullptr;
    std::snprintf(service_pack_text, sizeof service_pack_text, "%s", v.service_pack);
    return service_pack_text;
}

const char* os_version_string() {
    std::strcpy(version_text, "0.0");
    platform_os_version v;
    // The two branches format the minor part differently: below 5 it has at least two digits, so
    // 4.1 becomes "4.01", while 5.1 stays "5.1". If the chosen source fails, the "0.0" stored
    // above remains.
    if (os_major_version() < 5) {
        if (query(&v, false))
            std::snprintf(version_text, sizeof version_text, "%1.1i.%2.2i", int(v.major), int(v.minor));
    } else if (rtl_get_version(&v)) {
        std::snprintf(version_text, sizeof version_text, "%i.%i", int(v.major), int(v.minor));
    }
    return version_text;
}

char* os_version_bstr() {
    const char* s = os_version_string();
    if (!*s) return nullptr;
    return SysAllocStringByteLen(s, uint32_t(std::strlen(s)));
}

int16_t os_version_query(uint32_t* major_out, uint32_t* minor_out, uint32_t* build_out) {
    uint32_t major = 0, minor = 0, build = 0;
    // Captures by reference, so it stores the values as they stand when it is called. The outputs
    // are written even when the result is 0, and null pointers are skipped.
    auto done = [&](int16_t result) {
        if (major_out) *major_out = major;
        if (minor_out) *minor_out = minor;
        if (build_out) *build_out = build;
        return result;
    };
    major = os_major_version();
    if (major <= 4) {
        minor = os_minor_version();
        build = os_build_number();
        return done(1);
    }
    // The first major only selected the path. Clearing it makes the failure exits below report 0
    // instead of a half-filled version.
    major = 0;
    platform_os_version v;
    // The extended query settles the matter only below major 6; later versions go on to the
    // true-version service.
    if (query(&v, true) && v.major < 6) {
        major = v.major;
        minor = v.minor;
        build = v.build;
        return done(1);
    }
    if (!services()->has_condition_mask) return done(0);
    if (rtl_get_version(&v)) {
        major = v.major;
        minor = v.minor;
        build = v.build;
        return done(1);
    }
    if (!services()->verify_version) return done(0);
    platform_os_version want;
    std::memset(&want, 0, sizeof want);
    for (uint32_t m = 6; m <= 7; ++m) {
        want.major = m;
        if (services()->verify_version(&want, PLATFORM_VER_MAJORVERSION)) {
            major = m;
            break;
        }
    }
    // The mask names the minor part alone, so the major left in want by the previous loop takes no
    // part. The lowest accepted number wins.
    for (uint32_t n = 0; n <= 20; ++n) {
        want.minor = n;
        if (services()->verify_version(&want, PLATFORM_VER_MINORVERSION)) {
            minor = n;
            break;
        }
    }
    // Zero also marks a part that was not found, so the build search, up to 9998 calls, runs only
    // when both parts are nonzero.
    if (major != 0 && minor != 0) {
        want.major = major;
        want.minor = minor;
        for (uint32_t b = 1; b <= 9998; ++b) {
            want.build = b;
            if (services()->verify_version(&want, PLATFORM_VER_MAJORVERSION | PLATFORM_VER_MINORVERSION |
                                                      PLATFORM_VER_BUILDNUMBER)) {
                build = b;
                break;
            }
        }
    }
    return done(1);
}

const char* os_version_name() {
    uint32_t major = 0, minor = 0, build = 0;
    if (!os_version_query(&major, &minor, &build)) return "Unknown Version";
    // The key is cut to four characters, so 4.10 and 10.0 name nothing.
    char key[5];
    std::snprintf(key, sizeof key, "%1.1i.%i", int(major), int(minor));
    for (const version_name& v : version_names)
        if (std::strcmp(key, v.key) == 0) return v.name;
    return "Unknown Version";
}

int16_t is_wow64() { return services()->is_wow64 && services()->is_wow64() == 1 ? 1 : 0; }

// With version 5.1, build 2600 and "Service Pack 2" on 32 bit, the plain form is "Windows XP
// [5.1.2600] (SP2) 32 bit" and the list form "{Windows XP} 5.1.2600 SP2 32". The braces keep the
// name one list element. Null when memory runs out.
char* windows_version_text(int16_t list_form, int16_t version_only, int16_t true_version) {
    uint32_t major = 0, minor = 0, build = 0;
    os_version_query(&major, &minor, &build);
    uint32_t build_number = os_build_number();
    std::string version;
    if (true_version) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d.%d", int32_t(major), int32_t(minor));
        version = buf;
    } else {
        char* b = os_version_bstr();
        if (b) version = b;
        SysFreeString(b);
    }
    std::string text;
    if (version_only) {
        text = version;
    } else {
        if (list_form) text += "{";
        text += "Windows ";
        text += os_version_name();
        if (list_form) text += "}";
        text += " ";
        if (!list_form) text += "[";
        char buf[32];
        std::snprintf(buf, sizeof buf, ".%d", int32_t(build_number));
        text += version + buf;
        if (!list_form) text += "]";
        text += " ";
        std::string sp = os_service_pack() ? os_service_pack() : "";
        while (!sp.empty() && sp.back() == ' ') sp.pop_back();
        if (!sp.empty()) {
            if (!list_form) text += "(";
            // The prefix is 13 characters long, so substr(13) leaves only what follows it:
            // "Service Pack 2" becomes "SP2".
            if (starts_with_nocase_ascii(sp.c_str(), "service pack ")) text += "SP" + sp.substr(13);
            if (!list_form) text += ")";
            text += " ";
        }
        text += is_wow64() ? "64" : "32";
        if (!list_form) text += " bit";
    }
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
