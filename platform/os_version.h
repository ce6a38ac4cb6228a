// The operating-system version services the version routines read: the
// plain and extended version query, the true-version query, the version
// probe and the 32-on-64 test. This system has none of them (every entry
// is null), so the routines take their "service missing" paths; tests
// install stand-ins to exercise the other paths.
#pragma once

#include <cstdint>

struct platform_os_version {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platform_id;
    char service_pack[128];  // e.g. "Service Pack 1"
};

// Condition types of the probe.
constexpr uint32_t PLATFORM_VER_MINORVERSION = 1;
constexpr uint32_t PLATFORM_VER_MAJORVERSION = 2;
constexpr uint32_t PLATFORM_VER_BUILDNUMBER = 4;

struct platform_version_services {
    // The version query; extended asks for the larger record. False when it
    // fails.
    bool (*get_version)(platform_os_version* out, bool extended);
    // The true version, whatever the query claims. False when it fails.
    bool (*true_version)(platform_os_version* out);
    // Present when the condition-mask builder exists.
    bool has_condition_mask;
    // True when the system's version equals want in every field named by
    // type_mask (an OR of the PLATFORM_VER_* values).
    bool (*verify_version)(const platform_os_version* want, uint32_t type_mask);
    // 1 when a 32-bit process runs on a 64-bit system, 0 when not.
    int (*is_wow64)();
};

// The services in use (never null).
const platform_version_services* platform_version_services_current();
// Replaces the services (null: back to this system's, which has none).
void platform_set_version_services(const platform_version_services* services);
