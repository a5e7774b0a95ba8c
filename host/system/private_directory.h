// A directory of gammahost's own for files that the module must find in its
// current directory, and a scope that makes a directory current.
#pragma once

#include <filesystem>

// A fresh directory under the system's temporary directory, that no other
// user can enter and no other run shares; removed with what it holds when
// the scope ends. Its path is short ASCII text, as a module that asks for
// its current directory in 8-bit characters into a fixed buffer can take.
// Throws HostError(kExitData) when no such directory can be made.
class PrivateDirectory {
  public:
    PrivateDirectory();
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The directory is current until the scope ends, then the one before it
// again. Throws HostError(kExitData) when it cannot be made current.
class CurrentDirectoryScope {
  public:
    explicit CurrentDirectoryScope(const std::filesystem::path& dir);
    ~CurrentDirectoryScope();
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

  private:
    std::filesystem::path saved_;
};
