// There are no network drive letters here: the connection services are
// missing.
#ifndef _WIN32  // the Win32 layer is platform/win32/network_drives.cpp
#include "platform/network_drives.h"

bool platform_drive_remote_name(const char*, platform_remote_name*) { return false; }
int32_t platform_drive_use_status(const char*) { return -1; }
#endif  // _WIN32
