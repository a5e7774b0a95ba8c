/*
 * Makes a private working directory and switches the process into it and back, both tied to
 * scopes. The base directory is vetted first, and only then is the fresh directory made in it. A
 * CurrentDirectoryScope on a PrivateDirectory should end first, since Windows does not remove a
 * directory that is current.
 */
#include "host/system/private_directory.h"

#include <string>
#include <system_error>

#include "host/system/environment.h"
#include "host/system/host_error.h"

namespace {

// Room for "\gamma.ini" and more in the module's 260-character buffer.
constexpr std::size_t kMaxPathLength = 200;

bool ShortAscii(const std::filesystem::path& p) {
    const auto& text = p.native();
    if (text.size() > kMaxPathLength) return false;
    for (auto c : text) {
        // The cast turns a negative char into a huge value: byte 0xC3 as a signed char becomes
        // 0xFFFFFFC3, so it is refused too.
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
    std::filesystem::path base = SystemTemporaryDirectory(ec);
    if (ec)
        Fail("the temporary directory " + Utf8(base) + " cannot be used: " + ec.message() +
             "; set " + kTemporaryDirectoryVariable + " to one that can");
    // Tested again afterwards, because ShortPathForm may hand back the path unchanged.
    if (!ShortAscii(base)) base = ShortPathForm(base);
    if (!ShortAscii(base))
        Fail("the temporary directory " + Utf8(base) + " is not a short ASCII path; set " +
             kTemporaryDirectoryVariable + " to one");
    return base;
}

}  // namespace

PrivateDirectory::PrivateDirectory() : path_(MakeFreshDirectory(TemporaryBase())) {}

PrivateDirectory::~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::filesystem::path& dir) {
    std::error_code ec;
    saved_ = std::filesystem::current_path(ec);
    // Moves only once the old directory is known, or the destructor would have nowhere to return
    // to.
    if (!ec) std::filesystem::current_path(dir, ec);
    if (ec) Fail("cannot enter " + Utf8(dir) + ": " + ec.message());
}

CurrentDirectoryScope::~CurrentDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}
