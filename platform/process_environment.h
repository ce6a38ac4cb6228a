// The process environment as NAME=VALUE entries.
#pragma once

// Entries in the environment now.
int platform_environment_count();
// Entry i (0-based) as "NAME=VALUE", or null outside the range. The text
// belongs to the environment and changes when it does.
const char* platform_environment_entry(int i);
