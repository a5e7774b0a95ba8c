// The built module, loaded as a host loads it and used only through the
// address its export returns.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/module/module_loader.h"
#include "plugin/plugin_info.h"
#include "tests/plugin/module_fixture.h"

namespace {

TEST_F(ModuleTest, ExportReturnsTheSameHeaderEveryCall) {
    auto entry = reinterpret_cast<GetFilterPluginInfoEntry>(module_->Find("GetFilterPluginInfo"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(), info_);
    // cdecl: a caller passing an argument the export ignores stays balanced.
    auto withArgument =
        reinterpret_cast<FilterPluginInfo*(GF_CDECL*)(int)>(module_->Find("GetFilterPluginInfo"));
    // On 32-bit x86 a callee that popped the argument itself would shift the stack four bytes a
    // call, 4000 over this loop.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(withArgument(i), info_);
}

TEST_F(ModuleTest, Header) {
    // 19 fields of four bytes on a 32-bit host. It is checked as a plain number, since sizeof
    // grows with the pointers in a 64-bit build.
    EXPECT_EQ(info_->nHeaderBytes, 76);
    EXPECT_STREQ(info_->pszFilterName, "Gamma Filter");
    EXPECT_STREQ(info_->pszMenuCaption, "&Gamma");
    EXPECT_EQ(info_->bEnabled, 0);
    EXPECT_NE(info_->pfnProcessFrame, nullptr);
    EXPECT_NE(info_->pfnRefresh, nullptr);
    EXPECT_EQ(info_->nSettingCount, 5);
    const struct {
        std::int32_t got, want;
    } values[] = {
        {info_->nHost04, 3}, {info_->nHost08, 400},        {info_->nHost18, 1},
        {info_->nHost20, 0}, {info_->nHost24, 1},          {info_->nHost2C, 0},
        {info_->nHost30, 0}, {info_->nHost3C, 20},         {info_->nHost40, 1},
        {info_->nHost44, 1}, {info_->nHost48, 0x00020002},
    };
    for (const auto& v : values) EXPECT_EQ(v.got, v.want);
    // The zero word, then the table right behind it.
    const auto* block = reinterpret_cast<const std::uint8_t*>(info_);
    // The word lies past the end of FilterPluginInfo, so it is read by byte offset. On a 32-bit
    // host it sits at 76 and the table at 80.
    std::int32_t separator;
    std::memcpy(&separator, block + sizeof(FilterPluginInfo), 4);
    EXPECT_EQ(separator, 0);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(info_->pSettingTable),
              block + offsetof(FilterDescriptor, settings));
}

#if defined(__i386__)
// The records as a 32-bit host sees them: 32-bit little-endian words at
// fixed offsets.
std::uint32_t Word(const void* record, std::size_t offset) {
    // Copied out rather than read through a cast pointer, so neither alignment nor aliasing rules
    // matter.
    std::uint32_t w;
    std::memcpy(&w, static_cast<const std::uint8_t*>(record) + offset, 4);
    return w;
}

TEST_F(ModuleTest, HeaderBytesAtTheirOffsets) {
    // The slots at 0x0C, 0x10, 0x1C, 0x28 and 0x38 hold addresses that vary with the load, so they
    // are filled from the record itself and match by construction. The lines after the loop check
    // 0x0C, 0x10 and 0x38 by what they point to.
    const std::uint32_t want[19] = {
        76,
        3,
        400,
        Word(info_, 0x0C),
        Word(info_, 0x10),
        0,
        1,
        Word(info_, 0x1C),
        0,
        1,
        Word(info_, 0x28),
        0,
        0,
        5,
        Word(info_, 0x38),
        20,
        1,
        1,
        0x00020002,
    };
    for (std::size_t i = 0; i < 19; ++i)
        EXPECT_EQ(Word(info_, 4 * i), want[i]) << "offset " << 4 * i;
    EXPECT_STREQ(reinterpret_cast<const char*>(Word(info_, 0x0C)), "Gamma Filter");
    EXPECT_STREQ(reinterpret_cast<const char*>(Word(info_, 0x10)), "&Gamma");
    EXPECT_EQ(Word(info_, 0x38), reinterpret_cast<std::uintptr_t>(info_) + 80);
    EXPECT_EQ(Word(info_, 76), 0u);
    const auto* row = reinterpret_cast<const std::uint8_t*>(Word(info_, 0x38));
    // Rows are 52 bytes, 13 words, so the third starts 104 bytes in; its pointer at 0x0C must be
    // the address of bEnabled, at 0x14 in the header.
    EXPECT_EQ(Word(row + 2 * 52, 0x0C), reinterpret_cast<std::uintptr_t>(info_) + 0x14);
}
#endif

struct Row {
    const char* label;
    std::int32_t kind, initial, minimum, maximum, increment, divisor;
    const char* key;
    bool handler;
};

// In table order, which other tests rely on when they index rows by number. Only UseGammaFilter
// has no handler.
const Row kRows[] = {
    {"Gamma", 4, 1300, 0, 3000, 10, 1000, "Gamma", true},
    {"Use Stored Gamma Table", 2, 0, 0, 1, 1, 1, "bUseStoredTable", true},
    {"Gamma Filter", 1, 0, 0, 1, 1, 1, "UseGammaFilter", false},
    {"Black Level", 4, 0, 0, 255, 5, 1, "BlackLevel", true},
    {"White Level", 4, 255, 0, 255, 5, 1, "WhiteLevel", true},
};

TEST_F(ModuleTest, SettingRows) {
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(kRows[r].key);
        const FilterSetting& s = info_->pSettingTable[r];
        EXPECT_STREQ(s.pszLabel, kRows[r].label);
        EXPECT_EQ(s.nKind, kRows[r].kind);
        EXPECT_EQ(s.nHost08, 0);
        ASSERT_NE(s.pCurrentValue, nullptr);
        EXPECT_EQ(s.nInitialValue, kRows[r].initial);
        // Holds because the fixture loads the module anew, before anything has written a setting.
        EXPECT_EQ(*s.pCurrentValue, kRows[r].initial);
        EXPECT_EQ(s.nMinimum, kRows[r].minimum);
        EXPECT_EQ(s.nMaximum, kRows[r].maximum);
        EXPECT_EQ(s.nIncrement, kRows[r].increment);
        EXPECT_EQ(s.nDivisor, kRows[r].divisor);
        EXPECT_EQ(s.nHost24, 0);
        EXPECT_STREQ(s.pszSection, "GammaFilter");
        EXPECT_STREQ(s.pszKey, kRows[r].key);
        EXPECT_EQ(s.pfnChangeHandler != nullptr, kRows[r].handler);
    }
    EXPECT_EQ(info_->pSettingTable[2].pCurrentValue, &info_->bEnabled);
}

TEST_F(ModuleTest, TableIsZeroUntilFirstDerived) {
    std::uint8_t group[4] = {200, 1, 100, 2};
    FrameImage image{group};
    FrameInfo frame{};
    frame.pImage = &image;
    frame.nRowBytes = 4;
    frame.nRows = 1;
    // Still returns 1000 with an all-zero table: luma bytes 0 and 2 become 0, while bytes 1 and 3
    // pass through.
    EXPECT_EQ(info_->pfnProcessFrame(&frame), 1000);
    EXPECT_EQ(group[0], 0);
    EXPECT_EQ(group[1], 1);
    EXPECT_EQ(group[2], 0);
    EXPECT_EQ(group[3], 2);
    EXPECT_EQ(CurrentTable(), Table{});
    EXPECT_EQ(info_->pfnRefresh(), 0);
    // With gamma 1300 / 1000 the numbers fit 255 * (x / 255) ^ (1 / 1.3) with the fraction
    // dropped: 1 gives 3.59 and so 3, 128 gives 150.07 and so 150.
    const Table t = CurrentTable();
    EXPECT_EQ(t[1], 3);
    EXPECT_EQ(t[128], 150);
    EXPECT_EQ(t[255], 255);
}

TEST_F(ModuleTest, EnabledIsTheHostsAlone) {
    ASSERT_EQ(info_->pfnRefresh(), 0);
    // Row 2's storage is bEnabled itself, so a write through the row shows in the header. Neither
    // that write nor the refresh after it may change the table.
    const Table before = CurrentTable();
    *info_->pSettingTable[2].pCurrentValue = 1;
    EXPECT_EQ(info_->bEnabled, 1);
    EXPECT_EQ(CurrentTable(), before);
    EXPECT_EQ(info_->pfnRefresh(), 0);
    EXPECT_EQ(CurrentTable(), before);
    EXPECT_EQ(info_->bEnabled, 1);
}

}  // namespace
