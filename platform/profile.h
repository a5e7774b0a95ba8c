// The lookup behind the native GetPrivateProfileIntA, over a file's bytes
// already in memory.
#pragma once

#include <cstddef>

#include "platform/windows_api.h"

UINT LookupProfileText(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                       INT fallback);
