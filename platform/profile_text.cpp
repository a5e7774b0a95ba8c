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
//
// The module asks for 256 keys one call at a time and nothing may be kept
// between calls, so each call has to be quick on a large file: it looks
// for the characters that can start a header or the key (memchr on byte
// text) and only looks at a line around each one, instead of walking every
// line of the file.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/profile.h"
#include "platform/windows_api.h"

namespace {

bool IsSpace(std::uint32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x20; }
bool IsLineEnd(std::uint32_t c) { return c == '\n' || c == '\r'; }
std::uint32_t Lower(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

struct Bytes {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const { return p[i]; }
    // The first i in [from, to) with unit c, or to.
    std::size_t Find(std::size_t from, std::size_t to, std::uint32_t c) const {
        if (from >= to) return to;
        const void* hit = std::memchr(p + from, static_cast<int>(c), to - from);
        return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - p) : to;
    }
#if defined(__SSE2__)
    // As the generic NextLineStart below, 16 bytes at a time: only a line
    // break followed by lo, up or white space needs a closer look, so a
    // section of many other lines is crossed at memory speed.
    std::size_t NextLineStart(std::size_t from, std::size_t e, std::uint32_t lo,
                              std::uint32_t up) const;
#endif
};
struct Utf16Le {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const {
        return p[2 * i] | (std::uint32_t{p[2 * i + 1]} << 8);
    }
    std::size_t Find(std::size_t from, std::size_t to, std::uint32_t c) const {
        while (from < to && (*this)(from) != c) ++from;
        return from;
    }
};
struct Utf16Be {
    const unsigned char* p;
    std::uint32_t operator()(std::size_t i) const {
        return (std::uint32_t{p[2 * i]} << 8) | p[2 * i + 1];
    }
    std::size_t Find(std::size_t from, std::size_t to, std::uint32_t c) const {
        while (from < to && (*this)(from) != c) ++from;
        return from;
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

// Where the line holding position i ends: its first CR or LF, or n.
template <class Text>
std::size_t LineEnd(const Text& u, std::size_t i, std::size_t n) {
    const std::size_t lf = u.Find(i, n, '\n');
    return u.Find(i, lf, '\r');
}

// Whether only white space stands between the start of i's line and i.
template <class Text>
bool AtLineStart(const Text& u, std::size_t i) {
    for (; i > 0; --i) {
        const std::uint32_t c = u(i - 1);
        if (IsLineEnd(c)) return true;
        if (!IsSpace(c)) return false;
    }
    return true;
}

#if defined(__SSE2__)
std::size_t Bytes::NextLineStart(std::size_t from, std::size_t e, std::uint32_t lo,
                                 std::uint32_t up) const {
    // From just after a line break: the line's first unit past its white
    // space, if that is lo or up.
    auto textAt = [&](std::size_t j) {
        while (j < e && IsSpace(p[j]) && !IsLineEnd(p[j])) ++j;
        return j < e && (p[j] == lo || p[j] == up) ? j : e;
    };
    if (from >= e) return e;
    if (AtLineStart(*this, from)) {
        const std::size_t j = textAt(from);
        if (j < e) return j;
    }
    // Bit k of starts: the byte before position i + k ends a line.
    std::size_t i = from + 1;
    std::uint64_t carry = IsLineEnd(p[from]) ? 1 : 0;
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), space = _mm_set1_epi8(' ');
    const __m128i fold = _mm_set1_epi8(0x20), key = _mm_set1_epi8(static_cast<char>(lo | 0x20));
    // Line ends, and the units worth a closer look after one: lo or up
    // (folded: a few others match too), or a control character or space
    // other than a line end (white space first on the line).
    auto masks = [&](const unsigned char* q, std::uint64_t* ends, std::uint64_t* wanted) {
        const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i end = _mm_or_si128(_mm_cmpeq_epi8(cur, cr), _mm_cmpeq_epi8(cur, lf));
        const __m128i low = _mm_andnot_si128(end, _mm_cmpeq_epi8(_mm_min_epu8(cur, space), cur));
        const __m128i hit = _mm_or_si128(low, _mm_cmpeq_epi8(_mm_or_si128(cur, fold), key));
        *ends = static_cast<unsigned>(_mm_movemask_epi8(end));
        *wanted = static_cast<unsigned>(_mm_movemask_epi8(hit));
    };
    for (; i + 64 <= e; i += 64) {
        std::uint64_t ends = 0, wanted = 0;
        for (int k = 0; k < 4; ++k) {
            std::uint64_t en, wa;
            masks(p + i + 16 * k, &en, &wa);
            ends |= en << (16 * k);
            wanted |= wa << (16 * k);
        }
        if (ends == 0 && carry == 0) {
            // Inside a long line: on to its end at the speed of memchr.
            const std::size_t end = LineEnd(*this, i + 64, e);
            if (end >= e) return e;
            i = end + 1 - 64;  // the loop's step lands just past the line end
            carry = 1;
            continue;
        }
        std::uint64_t starts = ((ends << 1) | carry) & wanted;
        carry = ends >> 63;
        for (; starts != 0; starts &= starts - 1) {
            const std::size_t j = textAt(i + static_cast<std::size_t>(__builtin_ctzll(starts)));
            if (j < e) return j;
        }
    }
    for (; i < e; ++i) {
        if (!IsLineEnd(p[i - 1])) continue;
        const std::size_t j = textAt(i);
        if (j < e) return j;
    }
    return e;
}
#endif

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

// A section header line: "[" first on its line, and a "]" after it.
struct Header {
    std::size_t open, close, end;  // end: where its line ends
};

// The first header line at or after from, or one with open == n.
template <class Text>
Header NextHeader(const Text& u, std::size_t from, std::size_t n) {
    while (true) {
        const std::size_t open = u.Find(from, n, '[');
        if (open == n) return {n, n, n};
        const std::size_t end = LineEnd(u, open, n);
        if (AtLineStart(u, open)) {
            std::size_t close = end;
            while (close > open + 1 && u(close - 1) != ']') --close;
            if (close > open + 1) return {open, close - 1, end};
        }
        from = end;  // a key line that starts with "[", or "[" inside a line
    }
}

// The body [*b, *e) of the first section of that name; false without one.
// Keys before the first header belong to a section without a name.
template <class Text>
bool FindSection(const Text& u, std::size_t n, Name section, std::size_t* b, std::size_t* e) {
    std::size_t body = 0;
    if (section.length != 0) {
        for (Header h = NextHeader(u, 0, n);; h = NextHeader(u, h.end, n)) {
            if (h.open == n) return false;
            std::size_t nb = h.open + 1, ne = h.close;
            while (nb < ne && IsSpace(u(nb))) ++nb;
            while (ne > nb && IsSpace(u(ne - 1))) --ne;
            if (SameName(u, nb, ne, section)) {
                body = h.end;
                break;
            }
        }
    }
    *b = body;
    *e = NextHeader(u, body, n).open;
    return true;
}

// The key line in [b, e) that starts at i (its first non-space unit) and
// holds the key; where its "=" is, or the line's end for a key without one.
// Returns false when the line holds another key.
template <class Text>
bool KeyAt(const Text& u, std::size_t i, std::size_t e, Name key, std::size_t* equals) {
    if (e - i < key.length) return false;
    for (std::size_t k = 0; k < key.length; ++k) {
        const std::uint32_t c = u(i + k);
        // The line's key ends at its first "=" and the line at CR or LF.
        if (c == 0 || c == '=' || IsLineEnd(c) ||
            Lower(c) != Lower(static_cast<unsigned char>(key.text[k])))
            return false;
    }
    std::size_t j = i + key.length;
    if (j < e && u(j) == 0) {  // the key ends at the NUL; what follows up to "=" does not count
        while (j < e && u(j) != '=' && !IsLineEnd(u(j))) ++j;
    } else {
        while (j < e && IsSpace(u(j)) && !IsLineEnd(u(j))) ++j;
        if (j < e && u(j) != '=' && !IsLineEnd(u(j))) return false;
    }
    *equals = j;
    return true;
}

// The first position in [from, e) whose unit is lo or up with only white
// space before it on its line; e when there is none.
template <class Text>
std::size_t NextLineStart(const Text& u, std::size_t from, std::size_t e, std::uint32_t lo,
                          std::uint32_t up) {
    if constexpr (requires { u.NextLineStart(from, e, lo, up); }) {
        return u.NextLineStart(from, e, lo, up);
    } else {
        std::size_t nextLo = u.Find(from, e, lo);
        std::size_t nextUp = up == lo ? e : u.Find(from, e, up);
        while (true) {
            const std::size_t i = nextLo < nextUp ? nextLo : nextUp;
            if (i >= e || AtLineStart(u, i)) return i;
            // No other line starts before this line's end.
            const std::size_t end = LineEnd(u, i, e);
            if (nextLo <= i) nextLo = u.Find(end, e, lo);
            if (nextUp <= i) nextUp = up == lo ? e : u.Find(end, e, up);
        }
    }
}

// The value of the first matching key line, as [*vb, *vb + *length); false
// where the lookup gives the default.
template <class Text>
bool FindValue(const Text& u, std::size_t n, Name section, Name key, std::size_t* vb,
               std::size_t* length) {
    std::size_t b, e;
    if (!FindSection(u, n, section, &b, &e)) return false;
    // A key line starts with the key's first letter in either case.
    const std::uint32_t lo = Lower(static_cast<unsigned char>(key.text[0]));
    const std::uint32_t up = lo >= 'a' && lo <= 'z' ? lo - ('a' - 'A') : lo;
    for (std::size_t i = NextLineStart(u, b, e, lo, up); i < e;
         i = NextLineStart(u, i + 1, e, lo, up)) {
        std::size_t equals = 0;
        const std::size_t end = LineEnd(u, i, e);
        if (!KeyAt(u, i, end, key, &equals)) continue;
        if (equals == end || u(equals) != '=') return false;  // a key without a value
        std::size_t start = equals + 1, stop = end;
        while (start < stop && IsSpace(u(start))) ++start;
        while (stop > start && IsSpace(u(stop - 1))) --stop;
        // The value ends at a NUL; matching quotes around it go.
        std::size_t last = start;
        while (last < stop && u(last) != 0) ++last;
        std::size_t size = last - start;
        bool quoted = false;
        if (size >= 2 && (u(start) == '"' || u(start) == '\'') && u(last - 1) == u(start)) {
            quoted = true;
            ++start;
            --size;
        }
        // The value is read into 30 characters with its terminator; a
        // quoted value that fits loses its last character, the closing
        // quote.
        constexpr std::size_t kRoom = 30;
        std::size_t kept = size < kRoom - 1 ? size : kRoom - 1;
        if (quoted && size <= kRoom) --kept;
        if (kept == 0) return false;
        *vb = start;
        *length = kept;
        return true;
    }
    return false;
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

// Calls f with the text in the encoding its mark names.
template <class F>
auto WithText(const unsigned char* data, std::size_t size, F f) {
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return f(Bytes{data + 3}, size - 3);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        return f(Utf16Le{data + 2}, (size - 2) / 2);
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        return f(Utf16Be{data + 2}, (size - 2) / 2);
    return f(Bytes{data}, size);
}

char Narrow(std::uint32_t c) { return static_cast<char>(c > 0xFF ? 0xFF : c); }

}  // namespace

UINT LookupProfileText(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                       INT fallback) {
    const Name k = Trimmed(key);
    if (k.length == 0) return static_cast<UINT>(fallback);
    return WithText(data, size, [&](const auto& u, std::size_t n) {
        std::size_t b, length;
        if (!FindValue(u, n, Trimmed(section), k, &b, &length)) return static_cast<UINT>(fallback);
        return static_cast<UINT>(ParseNumber(u, b, length));
    });
}

bool LookupProfileValue(const unsigned char* data, std::size_t size, LPCSTR section, LPCSTR key,
                        char* value, std::size_t capacity) {
    const Name k = Trimmed(key);
    if (k.length == 0 || capacity < 30) return false;
    return WithText(data, size, [&](const auto& u, std::size_t n) {
        std::size_t b, length;
        if (!FindValue(u, n, Trimmed(section), k, &b, &length)) return false;
        for (std::size_t i = 0; i < length; ++i) value[i] = Narrow(u(b + i));
        value[length] = '\0';
        return true;
    });
}

bool ForEachProfileKey(const unsigned char* data, std::size_t size, LPCSTR section,
                       void (*visit)(void* context, const char* key), void* context) {
    return WithText(data, size, [&](const auto& u, std::size_t n) {
        std::size_t b, e;
        if (!FindSection(u, n, Trimmed(section), &b, &e)) return false;
        for (std::size_t pos = b; pos < e;) {
            std::size_t start = pos;
            const std::size_t end = LineEnd(u, pos, e);
            pos = end + 1;
            while (start < end && IsSpace(u(start))) ++start;
            std::size_t stop = start;
            while (stop < end && u(stop) != '=' && u(stop) != 0) ++stop;
            while (stop > start && IsSpace(u(stop - 1))) --stop;
            if (stop == start) continue;
            char key[64];
            std::size_t k = 0;
            for (; start < stop && k + 1 < sizeof key; ++start) key[k++] = Narrow(u(start));
            key[k] = '\0';
            visit(context, key);
        }
        return true;
    });
}
