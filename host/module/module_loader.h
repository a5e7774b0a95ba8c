// Loads the built plug-in module the way a host does (LoadLibraryExW and
// GetProcAddress on Windows, dlopen and dlsym elsewhere) and unloads it
// again, so that every load starts from the module's initial data.
#pragma once

#include <string>

#include "host/system/dynamic_library.h"

class LoadedModule {
  public:
    // The path is taken against the current directory, never looked up on
    // a search path; on Windows the module's own folder is searched for
    // the DLLs it needs.
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why it did not load: what the file is where that explains it, and
    // the system's reason.
    const std::string& error() const { return error_; }
    // The full path of the file loaded (or tried).
    const std::string& path() const { return path_; }

    // The address of an export, or null.
    void* Find(const char* name) const;

  private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

// What kind of module a file's first bytes say it is ("a 64-bit Windows
// DLL", "an ELF shared object (32-bit)", "not a module at all"), or ""
// when it is the kind a host built for target loads.
std::string DescribeModuleFile(const unsigned char* head, std::size_t size,
                               const LibraryTarget& target);

// Why a module did not load, from what its file is (DescribeModuleFile's
// answer) and the system's reason; notFound: the system found no module,
// which for a file that is there means one it needs.
std::string LoadFailureText(const std::string& what, const std::string& system, bool notFound);
