// Network drives: the remote name a drive letter is connected to and the
// state of that connection.
#pragma once

#include <cstddef>
#include <cstdint>

// What a drive's remote-name query answered.
struct platform_remote_name {
    uint32_t status;  // 0 found, 1201 connection unavailable, other codes as the system gives them
    char name[261];   // the remote name, cut at 260 characters; empty when none
};
// Asks the remote name of drive ("X:"); false when the services (their
// libraries or any of their entry points) are missing.
bool platform_drive_remote_name(const char* drive, platform_remote_name* out);
// The status of the drive's connection from its use information (0 ok,
// 2 and others as the system gives them); -1 when there is no information.
int32_t platform_drive_use_status(const char* drive);
