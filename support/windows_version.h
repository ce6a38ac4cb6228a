// Which operating-system version the program runs on, as a name and a
// version text. Three sources are tried in turn: the version query, the
// true-version query and probing (platform/os_version.h). This system has
// none of them, so the routines answer as on a system where they are
// missing: version 0.0, build 0, "Unknown Version", 32 bit.
#pragma once

#include <cstdint>

#include "platform/os_version.h"

// The true version; false when the service is missing or fails.
bool rtl_get_version(platform_os_version* out);
// Major and minor version of the version query; 0 when it fails.
uint32_t os_major_version();
uint32_t os_minor_version();
// Below major version 5 the query's build, else the true version's; 0 when
// unavailable.
uint32_t os_build_number();
// From major version 5 on, the query's service-pack text (static); null
// before or on failure.
const char* os_service_pack();
// Static text: "0.0", or "%1.1i.%2.2i" of the query below major 5, else
// "%i.%i" of the true version.
const char* os_version_string();
// A system string copy of os_version_string (SysFreeString), null when
// empty.
char* os_version_bstr();
// The version found by querying and probing; 1 when found, 0 when not.
int16_t os_version_query(uint32_t* major, uint32_t* minor, uint32_t* build);
// The version's name ("XP", "7/Server 2008R2", ...) or "Unknown Version".
const char* os_version_name();
// 1 for a 32-bit process on a 64-bit system.
int16_t is_wow64();
// The version as a text: "Windows <name> [<version>.<build>] (<SP>) 32 bit",
// or as a list, or the version only. A new heap string (free_dynamic).
char* windows_version_text(int16_t list_form, int16_t version_only, int16_t true_version);
