// The Windows calls of the stored-table loader: the real API on Windows
// (under Wine in the tests), the native stand-ins elsewhere.
#pragma once

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include "platform/windows_api.h"
#endif
