// The version services: none exist on this system.
#include "platform/os_version.h"

namespace {
const platform_version_services none = {nullptr, nullptr, false, nullptr, nullptr};
const platform_version_services* current = &none;
}  // namespace

const platform_version_services* platform_version_services_current() { return current; }

void platform_set_version_services(const platform_version_services* services) {
    current = services ? services : &none;
}
