// levels suggests settings without loading a module; the names and range it
// writes them with must be the module's.
#include <string>

#include <gtest/gtest.h>

#include "host/analysis/luma_levels.h"
#include "host/module/plugin_host.h"

namespace {

TEST(LevelsSettings, NamesAndGammaRangeAreTheModules) {
    PluginHost host(GF_MODULE_PATH);
    const FilterSetting& gamma = host.row(host.RowOrThrow("Gamma"));
    EXPECT_EQ(gamma.nMaximum, kGammaMaximum);
    EXPECT_LT(gamma.nMinimum, kGammaMinimum);  // 0, the step, stays out
    EXPECT_EQ(gamma.nDivisor, 1000);
    for (const char* key : {"BlackLevel", "WhiteLevel", "Gamma"})
        EXPECT_STREQ(host.row(host.RowOrThrow(key)).pszSection, "GammaFilter") << key;
}

}  // namespace
