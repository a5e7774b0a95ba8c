// Sequences of host calls through the descriptor's handler addresses, each
// followed by the settings' storages and the mapping they leave.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/plugin/module_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spans.h"
#include "tests/support/table.h"

namespace {

// The values index pSettingTable, so the order must stay that of the module's rows.
enum Row { kGamma, kUseStored, kEnabled, kBlack, kWhite };

// row stays 0 for Refresh and Ini, which keeps the test's row lookup in range though they do not
// use it.
struct Step {
    enum Kind { Call, Write, Refresh, Ini } kind;
    int row = 0;
    std::int32_t value = 0;
    const char* text = nullptr;  // gamma.ini for Ini
};
Step Call(int row, std::int32_t v) { return {Step::Call, row, v}; }
Step Write(int row, std::int32_t v) { return {Step::Write, row, v}; }
Step Refresh() { return {Step::Refresh}; }
Step Ini(const char* text) { return {Step::Ini, 0, 0, text}; }

// Each scenario starts from a fresh load: Gamma 1300, both switches 0, levels 0 and 255. The
// mapping may list a few points rather than all 256 inputs.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::int32_t> values;  // Gamma, bUseStoredTable, bEnabled, BlackLevel, WhiteLevel
    std::vector<Span> mapping;
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The level being set gives way to the other: black 255 against white 255 is stored as 254, and
// white 0 against black 0 as 1. In RaisedBlack, 128 becomes (128 - 16) / (255 - 16) = 0.469;
// raised to 1 / 1.3 that is 0.558, and times 255 it is 142.3, kept as 142. A switch value of 2 is
// kept as 2 and also turns the stored table on, where inputs without a key map to themselves.
const Scenario kScenarios[] = {
    {"RefreshAfterLoad",
     {Refresh()},
     {1300, 0, 0, 0, 255},
     {{0, 0, 0}, {1, 1, 3}, {128, 128, 150}, {254, 254, 254}, {255, 255, 255}}},
    {"BlackUpToWhite", {Call(kBlack, 255)}, {1300, 0, 0, 254, 255}, {{0, 254, 0}, {255, 255, 255}}},
    {"BlackEqualToWhite", {Call(kWhite, 200), Call(kBlack, 200)}, {1300, 0, 0, 199, 200}, {}},
    {"WhiteDownToBlack", {Call(kWhite, 0)}, {1300, 0, 0, 0, 1}, {{0, 0, 0}, {1, 255, 255}}},
    {"OtherLevelNeverMoves", {Call(kWhite, 100), Call(kBlack, 150)}, {1300, 0, 0, 99, 100}, {}},
    {"RaisedBlack",
     {Call(kBlack, 16)},
     {1300, 0, 0, 16, 255},
     {{0, 16, 0}, {17, 17, 3}, {128, 128, 142}, {255, 255, 255}}},
    {"GammaUnchangedRebuilds",
     {Refresh(), Call(kGamma, 1300)},
     {1300, 0, 0, 0, 255},
     {{1, 1, 3}, {128, 128, 150}}},
    {"GammaStoredWhileTableOn",
     {Ini("[Gamma]\n1=77\n"), Call(kUseStored, 1), Call(kGamma, 2200)},
     {2200, 1, 0, 0, 255},
     {{0, 0, 0}, {1, 1, 77}, {2, 255, kIdentity}}},
    {"GammaTakesEffectWhenTableOff",
     {Ini("[Gamma]\n1=77\n"), Call(kUseStored, 1), Call(kGamma, 2200), Call(kUseStored, 0)},
     {2200, 0, 0, 0, 255},
     {{1, 1, 20}, {128, 128, 186}}},
    {"LevelClampedWhileTableOn",
     {Call(kUseStored, 1), Call(kBlack, 255)},
     {1300, 1, 0, 254, 255},
     {{0, 255, kIdentity}}},
    {"SwitchValueKept",
     {Ini("[Gamma]\n1=5\n"), Call(kUseStored, 2), Refresh()},
     {1300, 2, 0, 0, 255},
     {{1, 1, 5}}},
    {"RefreshReadsEditedFile",
     {Ini("[Gamma]\n1=5\n"), Call(kUseStored, 2), Ini("[Gamma]\n1=6\n"), Refresh()},
     {1300, 2, 0, 0, 255},
     {{1, 1, 6}}},
    {"SwitchOnTwiceReadsTwice",
     {Ini("[Gamma]\n1=5\n"), Call(kUseStored, 1), Ini("[Gamma]\n1=9\n"), Call(kUseStored, 1)},
     {1300, 1, 0, 0, 255},
     {{1, 1, 9}}},
    {"DirectWriteTakesEffectUnclamped",
     {Write(kBlack, 300), Refresh()},
     {1300, 0, 0, 300, 255},
     {{0, 255, 255}}},
    {"DirectWriteWaitsForRefresh",
     {Refresh(), Write(kGamma, 1000)},
     {1000, 0, 0, 0, 255},
     {{1, 1, 3}}},
    {"EnabledWrittenByHost",
     {Refresh(), Write(kEnabled, 1), Refresh()},
     {1300, 0, 1, 0, 255},
     {{1, 1, 3}}},
    // The other level at the end of the int32 range: the clamp saturates.
    {"BlackAgainstLowestWhite",
     {Write(kWhite, kInt32Min), Call(kBlack, 5)},
     {1300, 0, 0, kInt32Min, kInt32Min},
     {}},
    {"WhiteAgainstHighestBlack",
     {Write(kBlack, kInt32Max), Call(kWhite, 5)},
     {1300, 0, 0, kInt32Max, kInt32Max},
     {}},
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside ModuleTest's.
class HandlerScenario : public ModuleTest, public ::testing::WithParamInterface<Scenario> {};

TEST_P(HandlerScenario, StoragesAndMapping) {
    const Scenario& s = GetParam();
    ScratchDir dir;
    // The module finds gamma.ini through the current directory. cd is declared after dir, so it is
    // destroyed first, before the directory it was given.
    CurrentDirectory cd(dir.path());
    // Each edit a minute later than the last, as a user's would be.
    auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);

    for (const Step& step : s.steps) {
        FilterSetting& row = info_->pSettingTable[step.row];
        switch (step.kind) {
            case Step::Call:
                // The kEnabled row has no handler, so scenarios must Write it; this stops a Call
                // on it before the null pointer is used.
                ASSERT_NE(row.pfnChangeHandler, nullptr);
                EXPECT_EQ(row.pfnChangeHandler(step.value), 0) << row.pszKey;
                break;
            // Skips the handler, so nothing is clamped or rebuilt: in DirectWriteWaitsForRefresh
            // gamma is 1000 but 1 still maps to 3.
            case Step::Write:
                *row.pCurrentValue = step.value;
                break;
            case Step::Refresh:
                EXPECT_EQ(info_->pfnRefresh(), 0);
                break;
            case Step::Ini:
                // The first edit is stamped about 59 minutes ago, the second 58. Two quick edits
                // could otherwise share a time, and going from 1=5 to 1=6 leaves the size the same
                // too.
                std::filesystem::last_write_time(dir.Write("gamma.ini", step.text),
                                                 stamp += std::chrono::minutes(1));
                break;
        }
    }
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(*info_->pSettingTable[r].pCurrentValue, s.values[r])
            << info_->pSettingTable[r].pszKey;
    EXPECT_TRUE(MatchesSpans(CurrentTable(), s.mapping));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HandlerScenario, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
