/*
 * Opens a library by its absolute path and, when that fails, works out why. The constructor tries
 * OpenLibrary first; only after a failure does it read up to 4096 bytes of the file, classify them
 * by their ELF or PE header against kHostTarget, and combine the answer with the system's message.
 * A failed load leaves handle_ null, which Find and the destructor both test.
 */
#include "host/module/module_loader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"

namespace {

// Little-endian reads put together byte by byte, so neither alignment nor the host's byte order
// matters: the bytes 64 86 give 0x8664. The caller must already have checked that the bytes exist.
std::uint32_t Le16(const unsigned char* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

constexpr std::uint32_t kMachineI386 = 0x14C, kMachineX64 = 0x8664, kMachineArm64 = 0xAA64;

// "a 64-bit Windows DLL", from the file header's machine.
std::string PeFileKind(std::uint32_t machine, const std::string& kind) {
    switch (machine) {
        case kMachineI386:
            return "a 32-bit Windows " + kind;
        case kMachineX64:
            return "a 64-bit Windows " + kind;
        case kMachineArm64:
            return "an ARM64 Windows " + kind;
        default:
            return "a Windows " + kind + " for another processor";
    }
}

// The first bytes of the file, or a reason it cannot be read.
bool ReadHead(const std::string& path, std::string* head, std::string* why) {
    // Asked before the open, so that a directory gets its own reason rather than whatever opening
    // or reading one would report.
    const FileIdentity id = IdentifyPath(path);
    if (id.kind == FileIdentity::kDirectory) {
        *why = "it is a directory";
        return false;
    }
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) {
        *why = ErrorText(errno);
        return false;
    }
    char buffer[4096];
    // A file shorter than the buffer gives a shorter head, and an empty file an empty one;
    // DescribeModuleFile tests the size before it reads.
    head->assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
    return true;
}

}  // namespace

std::string DescribeModuleFile(const unsigned char* head, std::size_t size,
                               const LibraryTarget& target) {
    const std::string hostBits = std::to_string(target.bits) + "-bit";
    if (size >= 5 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        if (target.windows) return "an ELF shared object, not a Windows DLL";
        // Byte 4 of an ELF header is its class, 1 for 32-bit and 2 for 64-bit.
        const int bits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
        if (bits == target.bits) return "";
        return "an ELF shared object (" + std::to_string(bits) + "-bit), and this host is " +
               hostBits;
    }
    if (size >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
        const std::uint32_t pe = Le32(head + 0x3C);
        // The size is at least 0x40 here, so size - 24 cannot wrap below zero. The bound also
        // covers the furthest read, the flag bytes at pe + 22 and pe + 23.
        if (pe <= size - 24 && head[pe] == 'P' && head[pe + 1] == 'E' && head[pe + 2] == 0 &&
            head[pe + 3] == 0) {
            const std::uint32_t machine = Le16(head + pe + 4);
            // Programs carry the same MZ and PE marks as DLLs; this bit of the header's
            // characteristics tells them apart.
            const bool dll = (Le16(head + pe + 22) & 0x2000) != 0;
            const std::uint32_t loads = target.bits == 64 ? kMachineX64 : kMachineI386;
            if (target.windows && dll && machine == loads) return "";
            const std::string what = PeFileKind(machine, dll ? "DLL" : "program");
            if (target.windows) return what + ", and this host loads " + hostBits + " DLLs";
            return what + ", not a shared object for this system";
        }
    }
    return "not a module at all";
}

std::string LoadFailureText(const std::string& what, const std::string& system, bool notFound) {
    // The wrong kind of file outranks notFound, since no missing DLL would explain it.
    if (!what.empty()) return "it is " + what + " (" + system + ")";
    if (notFound) return "a DLL it needs is missing (" + system + ")";
    return system;
}

LoadedModule::LoadedModule(const std::string& path) : path_(AbsolutePath(path)) {
    const OpenedLibrary library = OpenLibrary(path_);
    handle_ = library.handle;
    if (handle_ != nullptr) {
        if (!library.path.empty()) path_ = library.path;
        return;
    }
    std::string head;
    // ReadHead's reason then stands alone in error_, because a file that cannot be read cannot be
    // classified.
    if (!ReadHead(path_, &head, &error_)) return;
    const std::string what = DescribeModuleFile(reinterpret_cast<const unsigned char*>(head.data()),
                                                head.size(), kHostTarget);
    error_ = LoadFailureText(what, library.error, library.notFound);
}

LoadedModule::~LoadedModule() {
    if (handle_ != nullptr) CloseLibrary(handle_);
}

void* LoadedModule::Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
    return LibrarySymbol(handle_, name);
}
