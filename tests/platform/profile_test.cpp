// One table of small files, read through the native lookup and, in the
// Windows build, through the Windows API itself: both must give these
// results.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/windows_api.h"
#include "tests/support/scratch_dir.h"

namespace {

using namespace std::string_literals;

struct ProfileCase {
    const char* name;
    std::string bytes;
    const char* key;
    UINT want;  // the default is 7
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

std::string Utf16(std::string_view ascii, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
    for (char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

const std::string k29 = std::string(28, '0') + "12";  // the 29th character is the 1

const ProfileCase kCases[] = {
    {"Crlf", "[Gamma]\r\n5=42\r\n", "5", 42},
    {"LfOnly", "[Gamma]\n5=42\n", "5", 42},
    {"CrOnly", "[Gamma]\r4=41\r5=42", "5", 42},
    {"RunsOfLineEnds", "[Gamma]\r\n\r\n\n\r5=42", "5", 42},
    {"MissingKey", "[Gamma]\n4=42\n", "5", 7},
    {"MissingSection", "[Other]\n5=42\n", "5", 7},
    {"KeysBeforeAnySection", "5=42\n[Gamma]\n4=1\n", "5", 7},
    {"SectionCaseInsensitive", "[gAmMa]\n5=1\n", "5", 1},
    {"KeyCaseInsensitive", "[Gamma]\nAbC=3\n", "aBc", 3},
    {"SpacesTrimmed", "  [ Gamma ]  \n  5  =  42  \n", "5", 42},
    {"TabsTrimmed", "\t[Gamma]\t\n\t5\t=\t42\t\n", "5", 42},
    {"ControlZTrimmed",
     "[Gamma]\n\x1a"
     "5=42\x1a\n",
     "5", 42},
    {"OtherControlBeforeKey",
     "[Gamma]\n\x01"
     "5=42\n",
     "5", 7},
    {"NulBeforeKey",
     "[Gamma]\n\0"
     "5=42\n"s,
     "5", 7},
    {"OnlyFirstMatchingSection", "[Gamma]\n4=1\n[Gamma]\n5=42\n", "5", 7},
    {"FirstKeyWins", "[Gamma]\n5=1\n5=2\n", "5", 1},
    {"SectionEndsAtLastBracket", "[Gamma]]\n5=1\n", "5", 7},
    {"TextAfterBracketIgnored", "[Gamma] junk\n5=4\n", "5", 4},
    {"UnclosedHeaderIsAKey", "[Gamma]\n[Other\n5=3\n", "5", 3},
    {"NoCommentSyntax", "[Gamma]\n;5=9\n5=4 ; note\n", ";5", 9},
    {"ValueAfterCommentLikeText", "[Gamma]\n;5=9\n5=4 ; note\n", "5", 4},
    {"SplitAtFirstEquals", "[Gamma]\n5=3=4\n", "5", 3},
    {"ValueStartingWithEquals", "[Gamma]\n5==3\n", "5", 0},
    {"KeyWithoutValue", "[Gamma]\n5\n5=3\n", "5", 7},
    {"EmptyValue", "[Gamma]\n5=\n", "5", 7},
    {"BlankValue", "[Gamma]\n5=   \n", "5", 7},
    {"EmptyQuotes", "[Gamma]\n5=\"\"\n", "5", 7},
    {"DoubleQuotes", "[Gamma]\n5=\"42\"\n", "5", 42},
    {"SingleQuotes", "[Gamma]\n5='42'\n", "5", 42},
    {"UnmatchedQuote", "[Gamma]\n5=\"42'\n", "5", 0},
    {"LoneQuote", "[Gamma]\n5=\"\n", "5", 0},
    {"TwentyNineCharacters", "[Gamma]\n5=" + k29 + "\n", "5", 1},
    {"QuotedThirtyCharacters", "[Gamma]\n5=\"" + std::string(28, '0') + "5\"\n", "5", 0},
    {"Negative", "[Gamma]\n5=-1\n", "5", 4294967295u},
    {"Plus", "[Gamma]\n5=+5\n", "5", 5},
    {"TwoSigns", "[Gamma]\n5=--5\n", "5", 0},
    {"TrailingLetters", "[Gamma]\n5=12abc\n", "5", 12},
    {"Letters", "[Gamma]\n5=abc\n", "5", 0},
    {"Hex", "[Gamma]\n5=0x1F\n", "5", 31},
    {"UpperCaseHexPrefix", "[Gamma]\n5=0X1F\n", "5", 0},
    {"Octal", "[Gamma]\n5=0o17\n", "5", 15},
    {"Binary", "[Gamma]\n5=0b101\n", "5", 5},
    {"NegativeHex", "[Gamma]\n5=-0x10\n", "5", 0xFFFFFFF0u},
    {"LeadingZeros", "[Gamma]\n5=0042\n", "5", 42},
    {"Wraps", "[Gamma]\n5=4294967301\n", "5", 5},
    {"ControlBeforeDigits",
     "[Gamma]\n5=\x01"
     "5\n",
     "5", 5},
    {"NulEndsKey", "[Gamma]\n5\0x=3\n"s, "5", 3},
    {"NulEndsValue",
     "[Gamma]\n5=4\0"
     "9\n"s,
     "5", 4},
    {"Utf8Bom", "\xEF\xBB\xBF[Gamma]\n5=42\n", "5", 42},
    {"Utf8BomInvalidBytes",
     "\xEF\xBB\xBF[Gamma]\n\xFF\xFE"
     "5=3\n5=4\n",
     "5", 4},
    {"Utf16LeBom", Utf16("[Gamma]\r\n5=42\r\n", false), "5", 42},
    {"Utf16BeBom", Utf16("[Gamma]\r\n5=42\r\n", true), "5", 42},
    {"Utf16WithoutBom", Utf16("[Gamma]\r\n5=42\r\n", false).substr(2), "5", 7},
};

class ProfileLookup : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileLookup, ReadsAsWindowsDoes) {
    const ProfileCase& c = GetParam();
    ScratchDir dir;
    const std::string file = dir.Write("fixture.ini", c.bytes).string();
    EXPECT_EQ(GetPrivateProfileIntA("Gamma", c.key, 7, file.c_str()), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileLookup, MissingFileGivesDefault) {
    ScratchDir dir;
    const std::string file = (dir.path() / "absent.ini").string();
    EXPECT_EQ(GetPrivateProfileIntA("Gamma", "5", 7, file.c_str()), 7u);
}

}  // namespace
