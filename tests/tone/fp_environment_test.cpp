// The curve is built in a DLL that inherits whatever floating-point state
// the host left: each state below has broken a plain implementation (wrong
// tables, or a trap on Gamma 0 and on equal levels).
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fp_state.h"
#include "tests/support/gamma_table_copy.h"
#include "tone/gamma_table.h"

namespace {

struct HostState {
    const char* name;
    FpState state;
};

const HostState kHostStates[] = {
    {"Default", kDefaultFpState},
    {"X87Precision24", {0x007F, 0, 0x1F80}},
    {"X87Precision53", {0x027F, 0, 0x1F80}},
    {"TowardZero", {0x0F7F, 0, 0x7F80}},
    {"Upward", {0x0B7F, 0, 0x5F80}},
    {"Downward", {0x077F, 0, 0x3F80}},
    {"DivideByZeroUnmasked", {0x037B, 0, 0x1D80}},
    {"InvalidUnmasked", {0x037E, 0, 0x1F00}},
    {"AllUnmasked", {0x0340, 0, 0x0000}},
    {"FlushToZero", {0x037F, 0, 0x9FC0}},
    {"FlagsRaised", {0x037F, 0x003F, 0x1FBF}},
};

struct Settings {
    std::int32_t gamma, black, white;
};

// Initial settings; the linear identity that rounding breaks; Gamma 0
// (infinite exponent); equal levels (0/0 and x/0); reversed levels.
const Settings kSettings[] = {
    {1300, 0, 255},   {1000, 0, 255},   {0, 0, 255},
    {1300, 100, 100}, {1000, 200, 100}, {2200, 16, 235},
};

using Table = TableCopy;

Table Build(const Settings& s) {
    Gamma = s.gamma;
    BlackLevel = s.black;
    WhiteLevel = s.white;
    BuildGammaCurve();
    return CopyGammaTable();
}

void PrintTo(const HostState& h, std::ostream* os) { *os << h.name; }

class CurveUnderHostState : public ::testing::TestWithParam<HostState> {};

TEST_P(CurveUnderHostState, SameTablesNoTrapStateRestored) {
    for (const Settings& s : kSettings) {
        LoadFpState(kDefaultFpState);
        const Table want = Build(s);

        Gamma = s.gamma;
        BlackLevel = s.black;
        WhiteLevel = s.white;
        // No floating-point work of the test's own between these lines.
        LoadFpState(GetParam().state);
        const FpState before = ReadFpState();
        BuildGammaCurve();
        const FpState after = ReadFpState();
        LoadFpState(kDefaultFpState);

        EXPECT_EQ(CopyGammaTable(), want)
            << "Gamma " << s.gamma << " levels " << s.black << " " << s.white;
        EXPECT_EQ(after.x87Control, before.x87Control);
        EXPECT_EQ(after.x87Status, before.x87Status);
        EXPECT_EQ(after.mxcsr, before.mxcsr);
    }
}

INSTANTIATE_TEST_SUITE_P(States, CurveUnderHostState, ::testing::ValuesIn(kHostStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
