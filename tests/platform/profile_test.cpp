// The cases of tests/data/profile_cases.txt, read through the native lookup
// and, in the Windows build, through the Windows API itself: both must give
// these results. The table editor page reads the same cases.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/windows_api.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::string_literals;

struct ProfileCase {
    std::string name;
    std::string key;
    UINT want;  // the default is 7
    std::string bytes;
};

// GoogleTest calls this when it prints a parameter; the name stands in for a dump of the raw
// bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "[utf16le|utf16be] \"text\"" to the file's bytes; false on a malformed field.
bool FileBytes(std::string_view field, std::string& bytes) {
    int order = 0;  // 0: bytes as written, 1: UTF-16LE, 2: UTF-16BE
    for (std::string_view prefix : {"utf16le", "utf16be"}) {
        if (field.substr(0, prefix.size()) == prefix) {
            order = prefix == "utf16le" ? 1 : 2;
            field.remove_prefix(prefix.size());
        }
    }
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    // Two characters at least, or a lone quote would pass as both the opening and the closing one.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"') return false;
    field = field.substr(1, field.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size()) return false;
        switch (field[i]) {
            case 'r':
                text += '\r';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case '0':
                text += '\0';
                break;
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case 'x': {
                // Both digits must lie inside the field, and a bad first digit makes lo -1 too, so
                // one test covers both. For \x4a, hi is 4 and lo is 10, giving 74.
                const int hi = i + 2 < field.size() ? HexDigit(field[i + 1]) : -1;
                const int lo = hi >= 0 ? HexDigit(field[i + 2]) : -1;
                if (lo < 0) return false;
                text += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    if (order == 0) {
        bytes = text;
        return true;
    }
    // After the mark each byte becomes one 16-bit unit with a zero high byte, so A is 41 00 in
    // little-endian and 00 41 in big-endian. Units above 00FF cannot be written.
    bytes = order == 1 ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : text) {
        if (order == 2) bytes += '\0';
        bytes += c;
        if (order == 1) bytes += '\0';
    }
    return true;
}

struct CaseFile {
    std::vector<ProfileCase> cases;
    std::string error;
};

// Stops at the first malformed line, with the cases before it still in the result, so callers must
// look at error as well.
CaseFile ReadCases() {
    CaseFile out;
    std::FILE* f = std::fopen(GF_PROFILE_CASES, "rb");
    if (f == nullptr) {
        out.error = std::string("cannot open ") + GF_PROFILE_CASES;
        return out;
    }
    std::string all;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, n);
    std::fclose(f);
    std::size_t lineNumber = 0;
    for (std::size_t pos = 0; pos < all.size();) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos) end = all.size();
        // The view points into all, which must not change while lines are parsed. It ends before
        // the \n; a \r before that would stay and fail the closing-quote check.
        const std::string_view line(all.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        std::string_view fields[4];
        std::string_view rest = line;
        bool ok = true;
        // Only the first three bars split the line; the last field keeps the rest, so the quoted
        // bytes may hold a bar themselves.
        for (int i = 0; i < 3 && ok; ++i) {
            const std::size_t bar = rest.find('|');
            ok = bar != std::string_view::npos;
            if (ok) {
                fields[i] = rest.substr(0, bar);
                rest.remove_prefix(bar + 1);
            }
        }
        fields[3] = rest;
        ProfileCase c;
        if (ok) {
            c.name = Trim(fields[0]);
            c.key = Trim(fields[1]);
            const std::string want = Trim(fields[2]);
            char* stop = nullptr;
            c.want = static_cast<UINT>(std::strtoul(want.c_str(), &stop, 10));
            // strtoul takes an empty string as 0 and leaves stop at the terminator, so emptiness
            // needs its own test. Checking *stop rejects trailing text: 12x stops at the x.
            ok = !want.empty() && *stop == '\0' && FileBytes(Trim(fields[3]), c.bytes);
        }
        if (!ok) {
            out.error = "line " + std::to_string(lineNumber) + " is malformed";
            return out;
        }
        out.cases.push_back(c);
    }
    return out;
}

// Read once, on the first call, and shared by FileReads and the suite's instantiation; the
// reference stays valid for the rest of the run.
const CaseFile& Cases() {
    static const CaseFile file = ReadCases();
    return file;
}

// The cases before a malformed line would still run and could pass, so this is the test that fails
// when the file is missing or its reading was cut short.
TEST(ProfileCases, FileReads) {
    EXPECT_EQ(Cases().error, "");
    EXPECT_FALSE(Cases().cases.empty());
}

class ProfileLookup : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileLookup, ReadsAsWindowsDoes) {
    const ProfileCase& c = GetParam();
    ScratchDir dir;
    const std::string file = dir.Write("fixture.ini", c.bytes).string();
    EXPECT_EQ(GetPrivateProfileIntA("Gamma", c.key.c_str(), 7, file.c_str()), c.want);
}

// gammahost reads settings files with the reader itself, on both targets;
// in the Windows build this holds it to the same table as the API.
TEST_P(ProfileLookup, TextReaderReadsAsWindowsDoes) {
    const ProfileCase& c = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
    const char* key = c.key.c_str();
    EXPECT_EQ(LookupProfileText(bytes, c.bytes.size(), "Gamma", key, 7), c.want);
    // The value text is there exactly where the lookup does not give its
    // default.
    char value[32];
    // A default of 8 tells a missing key from a stored 7. With no key the lookup gives 8, want is
    // 7 and the comparison is false; with a stored 7 it gives 7 and the comparison is true.
    const bool found = LookupProfileValue(bytes, c.bytes.size(), "Gamma", key, value, sizeof value);
    EXPECT_EQ(found, LookupProfileText(bytes, c.bytes.size(), "Gamma", key, 8) == c.want);
}

// GoogleTest builds test names from this, so a case's name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, ::testing::ValuesIn(Cases().cases),
                         [](const auto& info) { return info.param.name; });

TEST(ProfileLookup, MissingFileGivesDefault) {
    ScratchDir dir;
    const std::string file = (dir.path() / "absent.ini").string();
    EXPECT_EQ(GetPrivateProfileIntA("Gamma", "5", 7, file.c_str()), 7u);
}

// The lookup crosses long stretches a block of bytes at a time; the key
// line must be found wherever it falls against those blocks, and lines
// that only hold its first character elsewhere must not count.
TEST(ProfileLookup, KeyLineAtEveryOffsetAfterLongLines) {
    const struct {
        const char* name;
        const char* filler;  // repeated n times on one line
        const char* end;     // the line ending used throughout
        const char* indent;  // before the key
    } shapes[] = {
        {"LongLineCrLf", "x", "\r\n", ""},
        {"LongLineOfTheKeysDigit", "5x", "\n", ""},
        {"LongLineCrOnly", "a5=1 ", "\r", " "},
        {"ManyShortLines", "a5=1\n", "\n", "\t"},
        {"OtherKeysWithTheSameStart", "55=1\r\n", "\r\n", ""},
    };
    for (const auto& shape : shapes) {
        // With x as filler and \r\n endings the key line starts at 9 + n + 2, so n from 0 to 139
        // moves it through offsets 11 to 150 a byte at a time. The other fillers move it by their
        // own length per step.
        for (int n = 0; n < 140; ++n) {
            std::string text = "[Gamma]"s + shape.end;
            for (int i = 0; i < n; ++i) text += shape.filler;
            text += shape.end + std::string(shape.indent) + "5=42" + shape.end + "6=1";
            // Enough after the keys that they, too, are read a block at a time.
            for (int i = 0; i < 20; ++i) text += shape.end + std::string(";tail");
            const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
            ASSERT_EQ(LookupProfileText(bytes, text.size(), "Gamma", "5", 7), 42u)
                << shape.name << " " << n;
            ASSERT_EQ(LookupProfileText(bytes, text.size(), "Gamma", "6", 7), 1u)
                << shape.name << " " << n;
        }
    }
}

TEST(ProfileValue, TheTextTheNumberIsReadFrom) {
    // k29 has 30 characters and the file's value 31, with the 9 added. The expected text is 28
    // zeros and the 1. value[32] could hold all 31 and a terminator, so the cut comes from the
    // lookup and not from the buffer.
    const std::string k29 = std::string(28, '0') + "12";  // the 29th character is the 1
    const std::string k29Cut = k29.substr(0, 29);
    std::string utf16 = "\xFE\xFF";  // big-endian, with its mark
    // The braces append both bytes, high one first; appended as a C string, the zero byte would
    // end the text at once.
    for (char c : std::string_view("[Gamma]\r\n5=2.5\r\n")) utf16 += {'\0', c};
    const struct {
        const char* name;
        std::string bytes;
        const char* value;  // null: not found
    } cases[] = {
        {"Decimal", "[Gamma]\r\n5 = 1.6 \r\n", "1.6"},
        {"Quoted", "[Gamma]\n5=\"1.6\"\n", "1.6"},
        {"CutAt29", "[Gamma]\n5=" + k29 + "9\n", k29Cut.c_str()},
        {"EmptyIsNotFound", "[Gamma]\n5=\n", nullptr},
        {"Utf16", utf16, "2.5"},
    };
    for (const auto& c : cases) {
        char value[32];
        const bool found =
            LookupProfileValue(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                               c.bytes.size(), "Gamma", "5", value, sizeof value);
        ASSERT_EQ(found, c.value != nullptr) << c.name;
        if (found) {
            EXPECT_STREQ(value, c.value) << c.name;
        }
    }
}

TEST(ProfileKeys, EveryKeyLineOfTheFirstMatchingSection) {
    // The s suffix keeps the zero byte inside the text, where a plain C string would end at it.
    const std::string text =
        "a=1\n[Other]\nx=1\n[gamma]\n  B = 2\nflag\n\n[unclosed\nc\0d=3\n[Gamma]\ny=1\n"s;
    std::string seen;
    const bool found = ForEachProfileKey(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), "Gamma",
        [](void* context, const char* key) { *static_cast<std::string*>(context) += key + "|"s; },
        &seen);
    EXPECT_TRUE(found);
    // [gamma] matches Gamma, and the section runs on past the blank line and past [unclosed, which
    // has no closing bracket and counts as a key. The key with the zero byte comes out as c. The
    // second [Gamma] is not read, so y is missing.
    EXPECT_EQ(seen, "B|flag|[unclosed|c|");
    EXPECT_FALSE(ForEachProfileKey(
        reinterpret_cast<const unsigned char*>(text.data()), text.size(), "Missing",
        [](void*, const char*) {}, nullptr));
}

}  // namespace
