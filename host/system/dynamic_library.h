// Shared libraries by path: LoadLibraryExW, GetProcAddress and FreeLibrary
// on Windows, dlopen, dlsym and dlclose elsewhere.
#pragma once

#include <string>

// What a library must be built for to load into this program.
struct LibraryTarget {
    bool windows;
    int bits;
};
extern const LibraryTarget kHostTarget;
// How a library's file name ends on this system: ".dll", ".so".
extern const char kLibrarySuffix[];

struct OpenedLibrary {
    void* handle = nullptr;  // null when it did not load
    // Loaded: the file's name as the system gives it, or "" when it gives
    // none. Not loaded: the system's reason.
    std::string path, error;
    // The system found no module to load: the file, or one it needs
    // (Windows tells this apart from every other failure).
    bool notFound = false;
};

// Loads the library at an absolute path, never looked up on a search path;
// on Windows the library's own folder is searched for the DLLs it needs,
// and a missing one opens no dialog box.
OpenedLibrary OpenLibrary(const std::string& path);
// The address of an export, or null.
void* LibrarySymbol(void* handle, const char* name);
void CloseLibrary(void* handle);

// The system's message for a failed load, made to stand in a sentence:
// its inserts ("%1"), which the system leaves unfilled, become "the file",
// the line end goes and the code follows: "the file is not a valid Win32
// application. (error 193)".
std::string LoadErrorMessage(const std::string& text, unsigned long code);
