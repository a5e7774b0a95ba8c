/*
 * Checks the table that LoadStoredTable builds from gamma.ini in the current directory. Each test
 * writes its files into a scratch directory, makes that directory current and then loads, since
 * the loader is given no path. Entries without a usable key must come out as their own index,
 * whatever the table held before. The later tests cover repeated loads, edits between loads and
 * the longest directory whose file is still found.
 */
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/windows_api.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table.h"
#include "tone/gamma_table.h"

namespace {

using namespace std::string_literals;
// A load into a table that is not the identity, so that every entry the
// load must write is seen to change.
Table LoadOverCurve() {
    LumaTable table;
    BuildCurveTable({.nGamma = 2200, .nBlackLevel = 16, .nWhiteLevel = 235}, table);
    LoadStoredTable(table);
    return CopyTable(table);
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // no gamma.ini at all when empty
    Table want;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

std::string Repeat(const std::string& s, std::size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

// The malformed files fix finer rules. A value that starts with a NUL leaves its entry at the
// index (4 stays 4), but one that starts with other non-digits gives 0. Digits before a broken
// sequence count, so key 8 gets 9. The bytes C0 B1, an overlong form of "1", must not pass for key
// 1.
std::vector<LoadCase> Cases() {
    std::string inverted = "[Gamma]\n";
    for (int i = 0; i < 256; ++i)
        inverted += std::to_string(i) + "=" + std::to_string(255 - i) + "\n";
    Table invertedTable;
    for (int i = 0; i < 256; ++i) invertedTable[i] = static_cast<std::uint8_t>(255 - i);

    // Values keep their low eight bits: 300 gives 44 and -1 gives 255. For the long digit runs
    // only the last eight digits matter, as 10^8 is a multiple of 256: 77777777 leaves 113 and
    // 11111111 leaves 199.
    return {
        {"NoFile", std::nullopt, IdentityTable()},
        {"OnlyKey16", "[Gamma]\n16=0\n", IdentityTable({{16, 0}})},
        {"EveryKey", inverted, invertedTable},
        {"LowEightBits", "[Gamma]\n10=255\n11=256\n12=300\n13=-1\n14=0x1FF\n",
         IdentityTable({{10, 255}, {11, 0}, {12, 44}, {13, 255}, {14, 255}})},
        {"OtherSectionsAndKeysUnread",
         "[GammaFilter]\n5=1\n[Gamma]\n256=9\n-1=9\n+6=9\n[Other]\n6=2\n[Gamma]\n7=3\n",
         IdentityTable()},
        {"LeadingZeroIsAnotherKey", "[Gamma]\n07=99\n", IdentityTable()},
        // Hostile files: each gives a defined table.
        {"TenMegabytes",
         "[Other]\n" + Repeat("key=value line of filler text\n", 350000) + "[Gamma]\n1=99\n",
         IdentityTable({{1, 99}})},
        {"MegabyteLine", "[Gamma]\n2=" + std::string(1 << 20, '7') + "\n3=5\n",
         IdentityTable({{2, 113}, {3, 5}})},
        {"HundredDigits", "[Gamma]\n11=" + std::string(100, '1') + "\n",
         IdentityTable({{11, 199}})},
        {"NulBytes", "\0[Gamma]\n[Gamma]\n4=\0\0\n5=6\0\0\n\0\0\0"s, IdentityTable({{5, 6}})},
        {"InvalidUtf8",
         "\xEF\xBB\xBF[Gamma]\n6=\xC3\x28\n7=\xF0\x28\x8C\x28 9\n8=9\xE2\x82\n\xC0\xB1=1\n",
         IdentityTable({{6, 0}, {7, 0}, {8, 9}})},
        {"CarriageReturnsOnly", "[Gamma]\r9=1\r\r\r10=2", IdentityTable({{9, 1}, {10, 2}})},
    };
}

class StoredTableLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(StoredTableLoad, Table) {
    const LoadCase& c = GetParam();
    ScratchDir dir;
    if (c.file) dir.Write("gamma.ini", *c.file);
    CurrentDirectory cd(dir.path());
    EXPECT_EQ(LoadOverCurve(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredTableLoad, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StoredTable, ReadsAfreshAndNeverWrites) {
    ScratchDir first, second;
    LumaTable table;
    const auto file = first.Write("gamma.ini", "[Gamma]\n1=10\n");
    second.Write("gamma.ini", "[Gamma]\n1=30\n");
    // An hour back, so that a write by the loader would show in the file time even on a coarse
    // clock.
    const auto stamp = std::filesystem::last_write_time(file) - std::chrono::hours(1);
    std::filesystem::last_write_time(file, stamp);

    {
        CurrentDirectory cd(first.path());
        LoadStoredTable(table);
        EXPECT_EQ(table[1], 10);
        LoadStoredTable(table);
        EXPECT_EQ(table[1], 10);
        EXPECT_EQ(ReadAll(file), "[Gamma]\n1=10\n");
        EXPECT_EQ(std::filesystem::last_write_time(file), stamp);

        // An edit, later in time as a user's would be, shows at the next load.
        first.Write("gamma.ini", "[Gamma]\n1=20\n");
        // Set by hand, because both writes may fall within one clock tick and the two texts have
        // the same length.
        std::filesystem::last_write_time(file, stamp + std::chrono::minutes(10));
        LoadStoredTable(table);
        EXPECT_EQ(table[1], 20);
    }
    // The current directory is asked for at every load.
    CurrentDirectory cd(second.path());
    LoadStoredTable(table);
    EXPECT_EQ(table[1], 30);
}

// Current directories around the longest that leaves room for
// "\gamma.ini" and the terminator in 260 characters.
TEST(StoredTable, DirectoryLengths) {
    ScratchDir dir;
    CurrentDirectory cd(dir.path());
    // With no buffer the call returns the size needed, terminator included.
    const DWORD base = GetCurrentDirectoryA(0, nullptr) - 1;
    // "\gamma.ini" takes 10 characters and the terminator one, so 249 fills the 260 exactly and
    // 250 is one too many. At 259 the directory alone still fits.
    for (DWORD length : {249u, 250u, 259u}) {
        SCOPED_TRACE("directory of " + std::to_string(length) + " characters");
        ASSERT_LT(base + 1, length);
        // One character goes to the separator: with a base of 40, 208 letters make 249.
        const auto deep = dir.path() / std::string(length - base - 1, 'd');
        std::filesystem::create_directory(deep);
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the load.
        std::ofstream(deep / "gamma.ini", std::ios::binary) << "[Gamma]\n1=99\n";
        CurrentDirectory inside(deep);

        char probe[260];
        ASSERT_EQ(GetCurrentDirectoryA(sizeof probe, probe), length);
        // Beyond 249 the file exists but the load must act as if it did not.
        EXPECT_EQ(LoadOverCurve(), length <= 249 ? IdentityTable({{1, 99}}) : IdentityTable());
    }
}

}  // namespace
