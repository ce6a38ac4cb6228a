// The version services: none exist on this system.
#ifndef _WIN32  // the Win32 layer is platform/win32/os_version.cpp
#include "platform/os_version.h"

#include "platform/platform_state.h"

namespace {
const platform_version_services& none = platform_no_version_services;
const platform_version_services*& current = platform_state.version_services;
}  // namespace

const platform_version_services* platform_version_services_current() { return current; }

void platform_set_version_services(const platform_version_services* services) {
    current = services ? services : &none;
}
#endif  // _WIN32
