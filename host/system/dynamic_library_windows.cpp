/*
 * Loads a library under a quiet error mode, then reports either the module's own file name or the
 * system's reason as text. The last error and the process's error mode both have to be dealt with
 * before any other system call is made.
 */
#include "host/system/dynamic_library.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"

const LibraryTarget kHostTarget{.windows = true, .bits = int{sizeof(void*)} * 8};
const char kLibrarySuffix[] = ".dll";

OpenedLibrary OpenLibrary(const std::string& path) {
    // No dialog box for a missing dependency: the reason is printed.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::wstring wide = FullWidePath(path);
    HMODULE h = LoadLibraryExW(wide.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems that do not know those flags refuse them as a bad parameter.
    if (h == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        h = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // Kept before SetErrorMode and the calls below can overwrite it.
    const DWORD code = GetLastError();
    // The mode belongs to the whole process, so it is restored before either return.
    SetErrorMode(mode);
    OpenedLibrary out;
    out.handle = h;
    if (h != nullptr) {
        std::wstring name(32768, L'\0');
        const DWORD n = GetModuleFileNameW(h, name.data(), static_cast<DWORD>(name.size()));
        // A result equal to the buffer's size means a cut name; path then stays "".
        if (n != 0 && n < name.size()) {
            name.resize(n);
            out.path = Narrow(name);
            if (out.path.rfind("\\\\?\\", 0) == 0) out.path = out.path.substr(4);
        }
        return out;
    }
    // Starts empty, so if no message is found the error still carries the code.
    wchar_t text[512] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text / sizeof text[0], nullptr);
    out.error = LoadErrorMessage(Narrow(text), code);
    out.notFound = code == ERROR_MOD_NOT_FOUND;
    return out;
}

void* LibrarySymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
