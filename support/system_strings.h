// System strings: byte strings with their length kept in front, made by a
// few Windows-service helpers and released by their callers with
// SysFreeString (never with free_dynamic: the two kinds never mix).
#pragma once

#include <cstdint>

// A new system string of len bytes copied from text (zeros when text is
// null) and a terminator; null when the allocation fails.
char* SysAllocStringByteLen(const char* text, uint32_t len);
// Releases a system string; null is accepted.
void SysFreeString(char* s);
// The byte length of a system string (0 for null).
uint32_t SysStringByteLen(const char* s);
