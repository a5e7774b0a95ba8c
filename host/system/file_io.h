// The headers that file handling is split into, together, for the files
// that still include them as one: host/files/ and child_process_windows.cpp.
// Anything new includes the one it needs.
#pragma once

#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/paths.h"
#include "host/system/terminal.h"

#if defined(_WIN32)
#include "host/system/wide_text_windows.h"
#endif
