// Initialization-file lookup with the rules of the Windows API, so that the
// native build reads a "gamma.ini" exactly as the DLL does under Windows:
//  - the file is text in the ANSI code page, UTF-8 (with its byte-order
//    mark) or UTF-16 in either byte order (with its mark);
//  - lines end at any run of CR and LF; white space is trimmed around
//    section names, keys and values;
//  - "[name]" opens a section, the name ending at the line's last "]"; the
//    first section of a matching name (ASCII case-insensitive) is the only
//    one searched, and the first matching key in it wins;
//  - a key line splits at its first "="; without one the key has no value;
//  - there are no comments; names and values end at a NUL character;
//  - an empty value gives the default; matching quotes around a value are
//    removed; only the first 29 characters of a value are read;
//  - the number: leading control characters and spaces skipped, one
//    optional sign, a "0x", "0o" or "0b" prefix, digits up to the first
//    non-digit, wrapped modulo 2^32.
// Non-ASCII characters never take part in a decision, so ANSI and UTF-8
// text is read byte by byte; UTF-16 text unit by unit.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/windows_api.h"

namespace {

bool IsSpace(std::uint32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }
std::uint32_t Lower(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

struct Bytes {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const { return p[i]; }
};
struct Utf16Le {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const {
        return p[2 * i] | (std::uint32_t{p[2 * i + 1]} << 8);
    }
};
struct Utf16Be {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const {
        return (std::uint32_t{p[2 * i]} << 8) | p[2 * i + 1];
    }
};

// A name given by the caller, trimmed as the file's names are.
struct Name {
    const char* text;
    std::size_t length;
};

Name Trimmed(const char* s) {
    while (*s != '\0' && IsSpace(static_cast<unsigned char>(*s))) ++s;
    std::size_t n = std::strlen(s);
    while (n > 0 && IsSpace(static_cast<unsigned char>(s[n - 1]))) --n;
    return {s, n};
}

// The file's name in [b, e), cut at a NUL, equals the caller's.
template <class Text>
bool SameName(const Text& u, std::size_t b, std::size_t e, Name name) {
    if (e - b < name.length) return false;
    for (std::size_t i = 0; i < name.length; ++i) {
        const std::uint32_t c = u(b + i);
        if (c == 0 || Lower(c) != Lower(static_cast<unsigned char>(name.text[i]))) return false;
    }
    return b + name.length == e || u(b + name.length) == 0;
}

// The number in [b, b + n), as the Windows string-to-integer conversion
// with base 0 reads it.
template <class Text>
std::uint32_t ParseNumber(const Text& u, std::size_t b, std::size_t n) {
    std::size_t i = 0;
    while (i < n && u(b + i) <= ' ') ++i;
    bool negative = false;
    if (i < n && (u(b + i) == '+' || u(b + i) == '-')) negative = u(b + i++) == '-';
    std::uint32_t base = 10;
    if (n - i >= 2 && u(b + i) == '0') {
        const std::uint32_t c = u(b + i + 1);
        base = c == 'b' ? 2 : c == 'o' ? 8 : c == 'x' ? 16 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t total = 0;
    for (; i < n; ++i) {
        const std::uint32_t c = u(b + i);
        std::uint32_t digit = 99;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        if (digit >= base) break;
        total = total * base + digit;  // unsigned: wraps modulo 2^32
    }
    return negative ? 0u - total : total;
}

// The value in [b, e) of the matching key line, or the default.
template <class Text>
UINT ValueOf(const Text& u, std::size_t b, std::size_t e, INT fallback) {
    std::size_t end = b;
    while (end < e && u(end) != 0) ++end;
    std::size_t length = end - b;
    bool quoted = false;
    if (length >= 2 && (u(b) == '"' || u(b) == '\'') && u(end - 1) == u(b)) {
        quoted = true;
        ++b;
        --length;
    }
    // The value is read into 30 characters with its terminator; a quoted
    // value that fits loses its last character, the closing quote.
    constexpr std::size_t kRoom = 30;
    std::size_t kept = length < kRoom - 1 ? length : kRoom - 1;
    if (quoted && length <= kRoom) --kept;
    if (kept == 0) return static_cast<UINT>(fallback);
    return ParseNumber(u, b, kept);
}

template <class Text>
UINT Lookup(const Text& u, std::size_t n, Name section, Name key, INT fallback) {
    // Keys before the first header belong to a section without a name.
    bool inSection = section.length == 0;
    std::size_t pos = 0;
    while (pos < n) {
        std::size_t start = pos;
        while (pos < n && u(pos) != '\n' && u(pos) != '\r') ++pos;
        std::size_t end = pos;
        while (pos < n && (u(pos) == '\n' || u(pos) == '\r')) ++pos;
        while (start < end && IsSpace(u(start))) ++start;
        while (end > start && IsSpace(u(end - 1))) --end;
        if (start == end) continue;

        if (u(start) == '[') {
            std::size_t close = end - 1;
            while (close > start && u(close) != ']') --close;
            if (close > start) {  // else the line is read as a key
                if (inSection) return static_cast<UINT>(fallback);
                std::size_t b = start + 1, e = close;
                while (b < e && IsSpace(u(b))) ++b;
                while (e > b && IsSpace(u(e - 1))) --e;
                inSection = SameName(u, b, e, section);
                continue;
            }
        }
        if (!inSection) continue;

        std::size_t equals = start;
        while (equals < end && u(equals) != '=') ++equals;
        std::size_t keyEnd = equals;
        while (keyEnd > start && IsSpace(u(keyEnd - 1))) --keyEnd;
        if (!SameName(u, start, keyEnd, key)) continue;
        if (equals == end) return static_cast<UINT>(fallback);  // a key without a value
        std::size_t valueStart = equals + 1;
        while (valueStart < end && IsSpace(u(valueStart))) ++valueStart;
        return ValueOf(u, valueStart, end, fallback);
    }
    return static_cast<UINT>(fallback);
}

UINT LookupInText(const unsigned char* data, std::size_t size, Name section, Name key,
                  INT fallback) {
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return Lookup(Bytes{data + 3}, size - 3, section, key, fallback);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return Lookup(Utf16Le{data + 2}, (size - 2) / 2, section, key, fallback);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return Lookup(Utf16Be{data + 2}, (size - 2) / 2, section, key, fallback);
    return Lookup(Bytes{data}, size, section, key, fallback);
}

}  // namespace

UINT LookupProfileText(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                       INT fallback) {
    const Name k = Trimmed(key);
    if (k.length == 0) return static_cast<UINT>(fallback);
    return LookupInText(data, size, Trimmed(section), k, fallback);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    char path[PATH_MAX];
    const std::size_t length = std::strlen(lpFileName);
    if (length >= sizeof path) return static_cast<UINT>(nDefault);
    for (std::size_t i = 0; i <= length; ++i) path[i] = lpFileName[i] == '\\' ? '/' : lpFileName[i];

    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return static_cast<UINT>(nDefault);
    struct stat info;
    UINT result = static_cast<UINT>(nDefault);
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            result = LookupProfileText(static_cast<const unsigned char*>(map), size, lpAppName,
                                       lpKeyName, nDefault);
            munmap(map, size);
        }
    }
    close(fd);
    return result;
}
