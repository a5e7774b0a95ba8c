// The built module's curve under the floating-point state a host left: the
// same tables as under the default state, no trap, and the host's state
// given back, with the maths the module was linked with.
#include <string>

#include <gtest/gtest.h>

#include "tests/plugin/module_fixture.h"
#include "tests/support/host_fp_states.h"

namespace {

class ModuleCurveUnderHostState : public ModuleTest,
                                  public ::testing::WithParamInterface<HostState> {
  protected:
    void Store(const CurveSettings& s) {
        *info_->pSettingTable[0].pCurrentValue = s.gamma;
        *info_->pSettingTable[3].pCurrentValue = s.black;
        *info_->pSettingTable[4].pCurrentValue = s.white;
    }
};

TEST_P(ModuleCurveUnderHostState, SameTablesNoTrapStateRestored) {
    for (const CurveSettings& s : kHostileCurveSettings) {
        SCOPED_TRACE("Gamma " + std::to_string(s.gamma) + " levels " + std::to_string(s.black) +
                     " " + std::to_string(s.white));
        LoadFpState(kDefaultFpState);
        Store(s);
        ASSERT_EQ(info_->pfnRefresh(), 0);
        const Table want = CurrentTable();

        Store({1000, 0, 255});
        ASSERT_EQ(info_->pfnRefresh(), 0);
        Store(s);
        LoadFpState(GetParam().state);
        const FpState before = ReadFpState();
        const auto result = info_->pfnRefresh();
        const FpState after = ReadFpState();
        LoadFpState(kDefaultFpState);

        EXPECT_EQ(result, 0);
        EXPECT_EQ(CurrentTable(), want);
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ModuleCurveUnderHostState, ::testing::ValuesIn(kHostStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
