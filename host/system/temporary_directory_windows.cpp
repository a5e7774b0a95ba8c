/*
 * Takes the temporary directory from the standard library, shortens paths through the 8.3 names,
 * and makes a fresh directory by trying random names until one is new.
 */
#include "host/system/temporary_directory.h"

#include <random>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/host_error.h"
#include "host/system/wide_text_windows.h"

const char kTemporaryDirectoryVariable[] = "TMP";

std::filesystem::path SystemTemporaryDirectory(std::error_code& ec) {
    return std::filesystem::temp_directory_path(ec);
}

std::filesystem::path ShortPathForm(const std::filesystem::path& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    // On success n is the length without the terminator; with too small a buffer it is the size
    // needed, at least MAX_PATH here, and on failure 0. Both of those keep the original path.
    if (n > 0 && n < MAX_PATH) return std::filesystem::path(buffer);
    return path;
}

std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base) {
    // CreateDirectoryW fails on a name that exists, so a name it makes is
    // this run's alone; the temporary directory is the user's own.
    std::random_device seed;
    std::mt19937 random(seed() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("gf-" + std::to_string(random() % 100000000u));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        // Only a name already taken is worth another try; a missing base or denied access would
        // fail the same way all 100 times.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw HostError(kExitData, "cannot make a directory in " + Narrow(base.wstring()) + " (error " +
                                   std::to_string(GetLastError()) + ")");
}
