// Copying a regular file between native paths, shared by the platform's
// copy and its move across file systems. Internal to platform/.
#pragma once

// Copies the regular file at from to to, which is created with the source's
// permission bits: exclusively, or truncated when replace is set. A source
// that is the target itself is refused (EEXIST) before anything is written.
// With keep_times the target takes the source's access and write times. A
// failed copy removes the target and keeps the errno of the failure.
bool native_copy_file(const char* from, const char* to, bool replace, bool keep_times);
