/*
 * Checks that setting texts become scaled integers without rounding, and are printed back with the
 * divisor's decimals. Text without a point is already the scaled value: with divisor 1000, "1300"
 * and "1.3" both give 1300.
 */
#include "host/module/setting_value.h"

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

TEST(SettingValue, ScaledExactly) {
    const struct {
        const char* text;
        int divisor;
        int value;
    } good[] = {
        {"1300", 1000, 1300},
        {"1.3", 1000, 1300},
        {"1.", 1000, 1000},
        {".5", 1000, 500},
        {"-0.25", 1000, -250},
        {"1.3000", 1000, 1300},
        {"16", 1, 16},
        {"2147483647", 1, 2147483647},
        {"-2147483.648", 1000, -2147483647 - 1},
    };
    for (const auto& g : good) EXPECT_EQ(ParseSettingValue(g.text, g.divisor), g.value) << g.text;
    // "1.0005" would need 1000.5, and "2147483.648" is one past the largest int, though its
    // negative fits.
    for (const char* bad :
         {"", ".", "abc", "1.2.3", "1e3", "1.0005", "0x10", "2147483648", "2147483.648", " 5"}) {
        EXPECT_THROW(ParseSettingValue(bad, 1000), HostError) << bad;
    }
    EXPECT_EQ(FormatSettingValue(1300, 1000), "1.300");
    EXPECT_EQ(FormatSettingValue(-5, 1000), "-0.005");
    EXPECT_EQ(FormatSettingValue(255, 1), "255");
}

}  // namespace
