#include "host/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/host_error.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

OutputFile::OutputFile(const std::string& path)
    : name_(path.empty() ? "standard output" : path),
      file_(path.empty() ? stdout : std::fopen(path.c_str(), "wb")),
      owned_(!path.empty()) {
    if (file_ == nullptr)
        throw HostError(kExitData, "cannot write " + path + ": " + std::strerror(errno));
}

OutputFile::~OutputFile() {
    if (owned_ && file_ != nullptr) std::fclose(file_);
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        throw HostError(kExitData, "cannot write " + name_ + ": " + std::strerror(errno));
}

void OutputFile::Close() {
    const bool failed =
        std::fflush(file_) != 0 || std::ferror(file_) != 0 || (owned_ && std::fclose(file_) != 0);
    if (owned_) file_ = nullptr;
    if (failed) throw HostError(kExitData, "cannot write " + name_ + ": " + std::strerror(errno));
}

void WriteText(const std::string& path, const std::string& text) {
    OutputFile out(path);
    out.Write(text);
    out.Close();
}

void UseBinaryStdio() {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}
