// The curve is built in a DLL that inherits whatever floating-point state
// the host left: each state below has broken a plain implementation (wrong
// tables, or a trap on Gamma 0 and on equal levels).
#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/host_fp_states.h"
#include "tests/support/table.h"
#include "tone/gamma_table.h"

namespace {

CurveParams Curve(const CurveSettings& s) {
    return {.nGamma = s.gamma, .nBlackLevel = s.black, .nWhiteLevel = s.white};
}

Table Build(const CurveSettings& s) {
    LumaTable table;
    BuildCurveTable(Curve(s), table);
    return CopyTable(table);
}

class CurveUnderHostState : public ::testing::TestWithParam<HostState> {};

TEST_P(CurveUnderHostState, SameTablesNoTrapStateRestored) {
    for (const CurveSettings& s : kHostileCurveSettings) {
        LoadFpState(kDefaultFpState);
        const Table want = Build(s);

        const CurveParams curve = Curve(s);
        LumaTable table;
        // No floating-point work of the test's own between these lines.
        LoadFpState(GetParam().state);
        const FpState before = ReadFpState();
        BuildCurveTable(curve, table);
        const FpState after = ReadFpState();
        LoadFpState(kDefaultFpState);

        EXPECT_EQ(CopyTable(table), want)
            << "Gamma " << s.gamma << " levels " << s.black << " " << s.white;
        EXPECT_EQ(after.x87Control, before.x87Control);
        EXPECT_EQ(after.x87Status, before.x87Status);
        EXPECT_EQ(after.mxcsr, before.mxcsr);
    }
}

INSTANTIATE_TEST_SUITE_P(States, CurveUnderHostState, ::testing::ValuesIn(kHostStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
