// A fresh directory for a test's files, removed afterwards, and a guard that
// makes a directory current for the length of a test.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class ScratchDir {
  public:
    ScratchDir() {
        const auto base = std::filesystem::temp_directory_path();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // create_directory returns false when the directory already exists, so a second object
        // with the same stamp moves on from "-0" to "-1" and still gets a directory of its own.
        // Other failures throw, which ends the loop.
        for (int n = 0;; ++n) {
            path_ = base / ("gf-" + std::to_string(stamp) + "-" + std::to_string(n));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~ScratchDir() {
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

// Declare it after the ScratchDir it enters: locals are destroyed in reverse order, so the old
// directory is current again before the removal, which Windows refuses for a current directory.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::filesystem::path& dir)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CurrentDirectory() { std::filesystem::current_path(saved_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    std::filesystem::path saved_;
};
