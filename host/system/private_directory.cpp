#include "host/system/private_directory.h"

#include <random>
#include <string>
#include <system_error>

#include "host/system/host_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <cstdlib>
#include <cstring>
#endif

namespace {

// Room for "\gamma.ini" and more in the module's 260-character buffer.
constexpr std::size_t kMaxPathLength = 200;

bool ShortAscii(const std::filesystem::path& p) {
    const auto& text = p.native();
    if (text.size() > kMaxPathLength) return false;
    for (auto c : text) {
        if (static_cast<unsigned>(c) >= 0x80 || c == 0) return false;
    }
    return true;
}

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

[[noreturn]] void Fail(const std::string& message) { throw HostError(kExitData, message); }

std::filesystem::path TemporaryBase() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) Fail("no temporary directory: " + ec.message());
#if defined(_WIN32)
    // The 8.3 form of a long or non-ASCII path is plain ASCII.
    if (!ShortAscii(base)) {
        wchar_t buffer[MAX_PATH];
        const DWORD n = GetShortPathNameW(base.c_str(), buffer, MAX_PATH);
        if (n > 0 && n < MAX_PATH) base = std::filesystem::path(buffer);
    }
#endif
    if (!ShortAscii(base))
        Fail("the temporary directory " + Utf8(base) + " is not a short ASCII path; set " +
#if defined(_WIN32)
             "TMP" +
#else
             "TMPDIR" +
#endif
             std::string(" to one"));
    return base;
}

}  // namespace

PrivateDirectory::PrivateDirectory() {
    const std::filesystem::path base = TemporaryBase();
#if defined(_WIN32)
    // CreateDirectoryW fails on a name that exists, so a name it makes is
    // this run's alone; the temporary directory is the user's own.
    std::random_device seed;
    std::mt19937 random(seed() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("gf-" + std::to_string(random() % 100000000u));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    Fail("cannot make a directory in " + Utf8(base) + " (error " + std::to_string(GetLastError()) +
         ")");
#else
    std::string name = (base / "gf-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr)
        Fail("cannot make a directory in " + base.string() + ": " + std::strerror(errno));
    path_ = name;
#endif
}

PrivateDirectory::~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::filesystem::path& dir) {
    std::error_code ec;
    saved_ = std::filesystem::current_path(ec);
    if (!ec) std::filesystem::current_path(dir, ec);
    if (ec) Fail("cannot enter " + Utf8(dir) + ": " + ec.message());
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}
