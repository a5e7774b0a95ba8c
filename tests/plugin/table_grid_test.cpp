// Every table over a grid of settings, derived through the loaded module
// and pinned by one digest. A change of one unit in the last place of pow
// moves only a couple of entries of any one table, so only a digest of many
// tables shows it. The native build and the Windows build under Wine give
// the same digest.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/module_fixture.h"
#include "tests/support/sha256.h"

namespace {

TEST(Sha256, KnownDigests) {
    const struct {
        std::string text, digest;
    } kCases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'),
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const auto& c : kCases) {
        Sha256 sha;
        sha.Update(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
        EXPECT_EQ(sha.HexDigest(), c.digest) << c.text.size() << " bytes";
    }
}

// Levels the handlers allow, the curve's corner cases and reversed levels.
struct Levels {
    std::int32_t black, white;
};
constexpr Levels kLevels[] = {{0, 255},   {16, 235},  {16, 255}, {0, 1},
                              {254, 255}, {100, 100}, {200, 100}};

constexpr char kGridDigest[] = "a54be15f922cb3e0fce0cbe8e7f092bac9b974c243dea9369240c8ed2cf8b648";

TEST_F(ModuleTest, TablesOverTheGrid) {
    FilterSetting* rows = info_->pSettingTable;
    FilterSetting& gamma = rows[0];
    ASSERT_EQ(info_->pfnRefresh(), 0);
    Sha256 sha;
    for (const Levels& l : kLevels) {
        // Written into their storages, so that no clamp moves them; SetGamma
        // then builds the curve from them as they stand.
        *rows[3].pCurrentValue = l.black;
        *rows[4].pCurrentValue = l.white;
        for (std::int32_t g = 0; g <= 3000; ++g) {
            ASSERT_EQ(gamma.pfnChangeHandler(g), 0);
            const Table t = CurrentTable();
            sha.Update(t.data(), t.size());
        }
    }
    EXPECT_EQ(sha.HexDigest(), kGridDigest);
}

}  // namespace
