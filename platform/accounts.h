// Accounts and rights beyond the plain user: security identifiers and the
// restart of the program with raised rights.
#pragma once

#include <cstddef>

// The string form of the local account's security identifier into out;
// false when the system has none for it (or no such service).
bool platform_account_sid(const char* account, char* out, size_t outsize);

// Starts this program's file again with raised rights ("runas") and the
// given parameter text (null: none), sharing the console; owner is the
// window that owns the request. False when the start was refused or the
// system cannot raise rights this way.
bool platform_run_elevated(void* owner, const char* parameters);
