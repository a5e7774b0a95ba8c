/*
 * Loads libraries through the dl functions, resolving undefined symbols at once, so a missing
 * function fails the load and not a later call.
 */
#include "host/system/dynamic_library.h"

#include <dlfcn.h>

const LibraryTarget kHostTarget{.windows = false, .bits = int{sizeof(void*)} * 8};
const char kLibrarySuffix[] = ".so";

OpenedLibrary OpenLibrary(const std::string& path) {
    OpenedLibrary out;
    out.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (out.handle != nullptr) {
        out.path = path;
    } else {
        // Reading the message clears it, so it is fetched once.
        const char* text = dlerror();
        out.error = text ? text : "dlopen failed";
    }
    return out;
}

void* LibrarySymbol(void* handle, const char* name) { return dlsym(handle, name); }

void CloseLibrary(void* handle) { dlclose(handle); }
