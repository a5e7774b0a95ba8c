#include "host/module/module_loader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/paths.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "host/system/wide_text_windows.h"
#else
#include <dlfcn.h>
#endif

namespace {

std::uint32_t Le16(const unsigned char* p) { return p[0] | (std::uint32_t{p[1]} << 8); }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | (Le16(p + 2) << 16); }

#if defined(_WIN32)
// The system's message for a code. Its inserts ("%1") are not filled in by
// the system; the only one a load error has is the file.
std::string SystemMessage(DWORD code) {
    wchar_t text[512] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text / sizeof text[0], nullptr);
    std::string raw = Narrow(text), out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
            out += "the file";
            while (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '9') ++i;
        } else {
            out += raw[i];
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    if (!out.empty()) out += ' ';
    return out + "(error " + std::to_string(code) + ")";
}
#endif

// The first bytes of the file, or a reason it cannot be read.
bool ReadHead(const std::string& path, std::string* head, std::string* why) {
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
    head->assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
    return true;
}

}  // namespace

std::string DescribeModuleFile(const unsigned char* head, std::size_t size) {
    if (size >= 5 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
#if defined(_WIN32)
        return "an ELF shared object, not a Windows DLL";
#else
        const int bits = head[4] == 1 ? 32 : head[4] == 2 ? 64 : 0;
        if (bits == int{sizeof(void*)} * 8) return "";
        return "an ELF shared object (" + std::to_string(bits) + "-bit), and this host is " +
               std::to_string(sizeof(void*) * 8) + "-bit";
#endif
    }
    if (size >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
        const std::uint32_t pe = Le32(head + 0x3C);
        if (pe <= size - 24 && head[pe] == 'P' && head[pe + 1] == 'E' && head[pe + 2] == 0 &&
            head[pe + 3] == 0) {
            const std::uint32_t machine = Le16(head + pe + 4);
            const bool dll = (Le16(head + pe + 22) & 0x2000) != 0;
            const std::string kind = dll ? "DLL" : "program";
            std::string what;
            if (machine == 0x14C) {
#if defined(_WIN32)
                if (dll) return "";
#endif
                what = "a 32-bit Windows " + kind;
            } else if (machine == 0x8664) {
                what = "a 64-bit Windows " + kind;
            } else if (machine == 0xAA64) {
                what = "an ARM64 Windows " + kind;
            } else {
                what = "a Windows " + kind + " for another processor";
            }
#if defined(_WIN32)
            return what + ", and this host loads 32-bit DLLs";
#else
            return what + ", not a shared object for this system";
#endif
        }
    }
    return "not a module at all";
}

LoadedModule::LoadedModule(const std::string& path) : path_(AbsolutePath(path)) {
#if defined(_WIN32)
    // No dialog box for a missing dependency: the reason is printed.
    const UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::wstring wide = FullWidePath(path);
    HMODULE h = LoadLibraryExW(wide.c_str(), nullptr,
                               LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Systems that do not know those flags refuse them as a bad parameter.
    if (h == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        h = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const DWORD code = GetLastError();
    SetErrorMode(mode);
    handle_ = h;
    if (h != nullptr) {
        std::wstring name(32768, L'\0');
        const DWORD n = GetModuleFileNameW(h, name.data(), static_cast<DWORD>(name.size()));
        if (n != 0 && n < name.size()) {
            name.resize(n);
            path_ = Narrow(name);
            if (path_.rfind("\\\\?\\", 0) == 0) path_ = path_.substr(4);
        }
        return;
    }
    const std::string system = SystemMessage(code);
#else
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return;
    const char* text = dlerror();
    const std::string system = text ? text : "dlopen failed";
#endif
    std::string head;
    if (!ReadHead(path_, &head, &error_)) return;
    const std::string what =
        DescribeModuleFile(reinterpret_cast<const unsigned char*>(head.data()), head.size());
#if defined(_WIN32)
    if (what.empty() && code == ERROR_MOD_NOT_FOUND) {
        error_ = "a DLL it needs is missing (" + system + ")";
        return;
    }
#endif
    error_ = what.empty() ? system : "it is " + what + " (" + system + ")";
}

LoadedModule::~LoadedModule() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* LoadedModule::Find(const char* name) const {
    if (handle_ == nullptr) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}
