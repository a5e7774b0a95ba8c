// The system's side of PrivateDirectory: the variable that moves the
// temporary directory, its short form, and a fresh directory in it.
#pragma once

#include <filesystem>

// "TMP" on Windows, "TMPDIR" elsewhere.
extern const char kTemporaryDirectoryVariable[];

// The 8.3 form of a path where the system keeps one (Windows), which is
// plain ASCII; elsewhere, and when it has none, the path as it is.
std::filesystem::path ShortPathForm(const std::filesystem::path& path);

// A new directory in base that no other run shares, made by this call
// alone. Throws HostError(kExitData) when none can be made.
std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base);
