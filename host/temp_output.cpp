#include "host/temp_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/host_error.h"

#if defined(_WIN32)
#include <process.h>
#define GF_GETPID _getpid
#else
#include <unistd.h>
#define GF_GETPID getpid
#endif

namespace {

std::filesystem::path Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

}  // namespace

TempOutput::TempOutput(const std::string& finalPath) : final_(finalPath) {
    const std::filesystem::path target = Path(finalPath);
    const std::filesystem::path folder = target.parent_path();
    for (int n = 0;; ++n) {
        const std::string name = "." + Utf8(target.stem()) + ".part-" +
                                 std::to_string(GF_GETPID()) + "-" + std::to_string(n) +
                                 Utf8(target.extension());
        const std::filesystem::path candidate = folder / Path(name);
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec)) continue;
        // Created here, so that no one else takes the name.
        std::FILE* f = nullptr;
#if defined(_WIN32)
        f = _wfopen(candidate.c_str(), L"wxb");
#else
        f = std::fopen(candidate.c_str(), "wxb");
#endif
        if (f == nullptr) {
            if (errno == EEXIST && n < 100) continue;
            throw HostError(kExitData,
                            "cannot write beside " + finalPath + ": " + std::strerror(errno));
        }
        std::fclose(f);
        path_ = Utf8(candidate);
        break;
    }
}

TempOutput::~TempOutput() {
    if (committed_) return;
    std::error_code ignored;
    std::filesystem::remove(Path(path_), ignored);
}

void TempOutput::Commit() {
    std::error_code ec;
    std::filesystem::rename(Path(path_), Path(final_), ec);
    if (ec) throw HostError(kExitData, "cannot write " + final_ + ": " + ec.message());
    committed_ = true;
}
