// The system's side of PrivateDirectory: the variable that moves the
// temporary directory, its short form, and a fresh directory in it.
#pragma once

#include <filesystem>
#include <system_error>

// "TMP" on Windows, "TMPDIR" elsewhere.
extern const char kTemporaryDirectoryVariable[];

// The system's temporary directory: on POSIX systems TMPDIR unless it is
// unset or empty, else /tmp, as mktemp and the shells take it; on Windows
// what GetTempPathW says. Sets ec when it is no directory.
std::filesystem::path SystemTemporaryDirectory(std::error_code& ec);

// The 8.3 form of a path where the system keeps one (Windows), which is
// plain ASCII; elsewhere, and when it has none, the path as it is.
std::filesystem::path ShortPathForm(const std::filesystem::path& path);

// A new directory in base that no other run shares, made by this call
// alone. Throws HostError(kExitData) when none can be made.
std::filesystem::path MakeFreshDirectory(const std::filesystem::path& base);
