// The native profile lookup against a second, deliberately plain model of
// the same rules, for arbitrary file bytes and keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/profile.h"

namespace {

using Units = std::vector<std::uint32_t>;

// Turns the file's bytes into one unit per character. After a UTF-8 mark the bytes are kept one by
// one, not decoded; after a UTF-16 mark they are joined in pairs in the order the mark gives, so
// FF FE 41 00 yields the single unit 0x41. An odd last byte is dropped.
Units Decode(const std::string& b) {
    Units u;
    auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
    };
    if (b.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        for (std::size_t i = 3; i < b.size(); ++i) u.push_back(at(i));
    } else if (b.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) u.push_back(at(i) | at(i + 1) << 8);
    } else if (b.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF) {
        for (std::size_t i = 2; i + 1 < b.size(); i += 2) u.push_back(at(i) << 8 | at(i + 1));
    } else {
        for (std::size_t i = 0; i < b.size(); ++i) u.push_back(at(i));
    }
    return u;
}

// Character 26 counts as blank, but NUL and the other control characters do not, so Trim stops at
// them.
bool Space(std::uint32_t c) {
    return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 26 || c == 32;
}

Units Trim(Units u) {
    while (!u.empty() && Space(u.back())) u.pop_back();
    std::size_t i = 0;
    while (i < u.size() && Space(u[i])) ++i;
    return Units(u.begin() + static_cast<std::ptrdiff_t>(i), u.end());
}

// Callers trim first and cut second, so a blank in front of a NUL stays: a name followed by a
// space and a NUL keeps the space and no longer matches.
Units CutAtNul(Units u) {
    for (std::size_t i = 0; i < u.size(); ++i)
        if (u[i] == 0) return Units(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(i));
    return u;
}

Units Slice(const Units& u, std::size_t from, std::size_t to) {
    return Units(u.begin() + static_cast<std::ptrdiff_t>(from),
                 u.begin() + static_cast<std::ptrdiff_t>(to));
}

// Folds ASCII letters only; other units must match exactly.
std::uint32_t Fold(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The cast to unsigned char keeps a byte such as 0xE9 from being sign-extended, which would never
// equal the unit 0xE9.
bool Same(const Units& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string TrimArg(const std::string& s) {
    Units u;
    for (char c : s) u.push_back(static_cast<unsigned char>(c));
    std::string out;
    for (std::uint32_t c : Trim(u)) out += static_cast<char>(c);
    return out;
}

// Reads as many digits as fit the base and ignores the rest: "12abc" gives 12, "0x1F" gives 31.
// Overflow wraps modulo 2^32, and "-1" gives 0xFFFFFFFF.
std::uint32_t Number(const Units& v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] <= 32) ++i;
    bool minus = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) minus = v[i++] == '-';
    std::uint32_t base = 10;
    // The prefix letters count in lower case only: "0X10" stays decimal and stops at the X with 0.
    if (i + 1 < v.size() && v[i] == '0') {
        if (v[i + 1] == 'x') base = 16;
        if (v[i + 1] == 'o') base = 8;
        if (v[i + 1] == 'b') base = 2;
        if (base != 10) i += 2;
    }
    std::uint32_t n = 0;
    for (; i < v.size(); ++i) {
        // 100 is above every base, so a character that is no digit or letter ends the number.
        std::uint32_t d = 100;
        if (v[i] >= '0' && v[i] <= '9') d = v[i] - '0';
        if (v[i] >= 'a' && v[i] <= 'z') d = v[i] - 'a' + 10;
        if (v[i] >= 'A' && v[i] <= 'Z') d = v[i] - 'A' + 10;
        if (d >= base) break;
        n = n * base + d;
    }
    return minus ? 0 - n : n;
}

// Walks the lines once and settles on the first section that matches and the first matching key in
// it; every miss ends in def.
std::uint32_t Model(const std::string& bytes, const std::string& sectionArg,
                    const std::string& keyArg, int def) {
    const std::string section = TrimArg(sectionArg), key = TrimArg(keyArg);
    if (key.empty()) return static_cast<std::uint32_t>(def);
    const Units text = Decode(bytes);
    std::vector<Units> lines(1);
    for (std::uint32_t c : text) {
        // CR LF makes an extra empty line between the two, which the loop below skips.
        if (c == '\r' || c == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    // An empty section name means the lines before the first header.
    bool in = section.empty();
    for (const Units& raw : lines) {
        const Units line = Trim(raw);
        if (line.empty()) continue;
        if (line[0] == '[') {
            std::size_t close = 0;
            // The last bracket closes the header, so "[a]b]" names "a]b". A line without one is
            // treated as an ordinary key line.
            for (std::size_t i = 1; i < line.size(); ++i)
                if (line[i] == ']') close = i;
            if (close != 0) {
                // The next header ends the search, so a later section of the same name is not
                // looked at.
                if (in) return static_cast<std::uint32_t>(def);
                in = Same(CutAtNul(Trim(Slice(line, 1, close))), section);
                continue;
            }
        }
        if (!in) continue;
        std::size_t eq = line.size();
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '=') {
                eq = i;
                break;
            }
        }
        if (!Same(CutAtNul(Trim(Slice(line, 0, eq))), key)) continue;
        // A matching key without "=" ends the search with the default, even if a later line gives
        // it a value.
        if (eq == line.size()) return static_cast<std::uint32_t>(def);
        Units value = CutAtNul(Trim(Slice(line, eq + 1, line.size())));
        bool quoted = false;
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
            value.back() == value[0]) {
            quoted = true;
            value.erase(value.begin());
        }
        // At most 29 units count. Only the opening quote has been erased, so the closing one is
        // dropped here: "abc" in quotes is 4 units by now and keeps 3. With 30 units left, keep
        // goes from 29 to 28; with 31 the limit alone cuts the quote off.
        std::size_t keep = value.size() < 29 ? value.size() : 29;
        if (quoted && value.size() <= 30) keep -= 1;
        // Reached by an empty value and by a pair of quotes with nothing between them.
        if (keep == 0) return static_cast<std::uint32_t>(def);
        return Number(Slice(value, 0, keep));
    }
    return static_cast<std::uint32_t>(def);
}

// Key names that stand in the file, so that lookups find something.
std::vector<std::string> KeysIn(const std::string& bytes) {
    std::vector<std::string> keys;
    std::string current;
    for (char c : bytes) {
        if (c == '\n' || c == '\r' || c == '=') {
            // Pieces on either side of "=" are collected, cut to 12 characters, 16 at most; a last
            // piece with no delimiter after it is not.
            if (!current.empty() && keys.size() < 16) keys.push_back(current);
            current.clear();
        } else if (current.size() < 12 && c != '\0') {
            current += c;
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Names reach the lookup as C strings.
    auto name = [&] {
        std::string s = in.ConsumeRandomLengthString(12);
        return s.substr(0, s.find('\0'));
    };
    const std::string section = in.ConsumeBool() ? std::string("Gamma") : name();
    const std::string key = name();
    const int def = in.ConsumeIntegral<int>();
    // Takes all that is left of the input, so it has to come after the other draws.
    const std::string file = in.ConsumeRemainingBytesAsString();

    std::vector<std::string> keys = KeysIn(file);
    keys.push_back(key);
    for (const char* k : {"0", "1", "7", "255"}) keys.push_back(k);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    for (const std::string& k : keys) {
        const UINT got = LookupProfileText(bytes, file.size(), section.c_str(), k.c_str(), def);
        if (got != Model(file, section, k, def)) __builtin_trap();
        // The value text is found exactly where the default does not show.
        char value[32];
        const bool found =
            LookupProfileValue(bytes, file.size(), section.c_str(), k.c_str(), value, sizeof value);
        // def ^ 1 always differs from def, so the two results agree exactly when a stored number
        // was returned: with def 5 and no value they are 5 and 4.
        const UINT other =
            LookupProfileText(bytes, file.size(), section.c_str(), k.c_str(), def ^ 1);
        if (found != (got == other)) __builtin_trap();
    }
    return 0;
}
