#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_error.h"
#include "host/options.h"
#include "host/setting_value.h"

namespace {

struct BadLine {
    std::vector<std::string> args;
    const char* message;
};

TEST(Options, BadCommandLinesAreUsageErrors) {
    const BadLine cases[] = {
        {{}, "no command given"},
        {{"table"}, "no MODULE given"},
        {{"ini", ""}, "no MODULE given"},  // found by fuzzing: an empty module name was taken
        {{"table", "--set", "Gamma=1"}, "no MODULE given"},
        {{"run", "m.dll"}, "--size WxH is required"},
        {{"run", "m.dll", "--size", "640"}, "expected WIDTHxHEIGHT"},
        {{"run", "m.dll", "--size", "0x480"}, "must not be zero"},
        {{"run", "m.dll", "--size", "641x480"}, "even width"},
        {{"run", "m.dll", "--size", "16386x2"}, "too large"},
        {{"run", "m.dll", "--size", "64x2", "--frames", "-1"}, "expected a count"},
        {{"run", "m.dll", "--size", "64x2", "--output", ""}, "--output needs a file name"},
        {{"table", "m.dll", "--set", "=5"}, "expected KEY=VALUE"},
        {{"table", "m.dll", "--set"}, "--set needs a value"},
        {{"table", "m.dll", "--size", "8x2"}, "unexpected argument"},
        {{"plot", "m.dll"}, "--output FILE.svg is required"},
    };
    for (const BadLine& c : cases) {
        try {
            ParseOptions(c.args);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.args);
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Options, RunLine) {
    const Options o =
        ParseOptions({"run", "GammaFilter.dll", "--size", "720x576", "--set", "Gamma=1.3", "--set",
                      "BlackLevel=16", "--frames", "3", "--input", "a.yuv"});
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 576);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.input, "a.yuv");
    ASSERT_EQ(o.sets.size(), 2u);
    EXPECT_EQ(o.sets[1].key, "BlackLevel");
    EXPECT_EQ(o.sets[1].value, "16");
}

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
    for (const char* bad :
         {"", ".", "abc", "1.2.3", "1e3", "1.0005", "0x10", "2147483648", "2147483.648", " 5"}) {
        EXPECT_THROW(ParseSettingValue(bad, 1000), HostError) << bad;
    }
    EXPECT_EQ(FormatSettingValue(1300, 1000), "1.300");
    EXPECT_EQ(FormatSettingValue(-5, 1000), "-0.005");
    EXPECT_EQ(FormatSettingValue(255, 1), "255");
}

}  // namespace
