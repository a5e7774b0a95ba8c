// The initialization-file reader behind the native GetPrivateProfileIntA,
// over a file's bytes already in memory. It follows the Windows rules (see
// profile_text.cpp), so gammahost reads a host's settings file with it on
// both targets and gets what the Windows API would give.
#pragma once

#include <cstddef>

#include "platform/windows_api.h"

// The integer under key in the first section of that name, or fallback.
UINT LookupProfileText(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                       INT fallback);

// The value text the integer is read from: trimmed, without its quotes, at
// most 29 characters. Copies it with a terminator into value (capacity 30
// or more) and returns true; returns false where the lookup gives its
// default. Characters beyond 0xFF in UTF-16 text come back as 0xFF.
bool LookupProfileValue(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                        char* value, std::size_t capacity);

// Calls visit for each key line of the first section of that name, in file
// order, with the key as the lookup matches it (trimmed, cut at a NUL;
// characters beyond 0xFF as 0xFF; at most 63 characters). Returns whether
// the section is there.
bool ForEachProfileKey(const unsigned char* data, std::size_t size, LPCSTR section,
                       void (*visit)(void* context, const char* key), void* context);
