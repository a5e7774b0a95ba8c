// Prints the version resource of a file the way Windows reads it for the
// file's properties: version_info FILE.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    // Exit codes: 2 for wrong usage, 1 when the resource cannot be read, 0 otherwise, even if
    // single strings are absent.
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_info FILE\n");
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        std::fprintf(stderr, "%s: no version resource (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(argv[1], 0, size, data.data())) return 1;
    // VerQueryValueA returns pointers into data, so data must outlive fixed and value.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr) {
        // Each DWORD packs two 16-bit parts, the high one first: 0x00010002 prints as 1.2.
        std::printf("FixedFileVersion=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                    fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF);
    }
    // 040904B0 is the string table for U.S. English in Unicode; a name not found under it is
    // skipped.
    for (const char* name : {"FileVersion", "ProductName", "FileDescription", "OriginalFilename"}) {
        char query[128];
        std::snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", name);
        char* value = nullptr;
        if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) &&
            value != nullptr)
            std::printf("%s=%s\n", name, value);
    }
    return 0;
}
