/*
 * Checks the command line from both ends: ParseOptions is given good and bad lines, and the
 * command table behind it is checked for consistency. Refusals must be HostErrors with the usage
 * exit code and a telling message. The table test builds a full line for each command from its own
 * entry and parses it, so a new command is covered without a new case. The last test covers the
 * scaled numbers that settings use.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/command_table.h"
#include "host/host_error.h"
#include "host/options.h"
#include "host/setting_value.h"

namespace {

// The message is a fragment to be found anywhere in the error text, so the wording around it may
// change.
struct BadLine {
    std::vector<std::string> args;
    const char* message;
};

TEST(Options, BadCommandLinesAreUsageErrors) {
    // Where several rules apply, the values single one out: 16386x2 has an even, nonzero width, so
    // only the size limit can refuse it, and 641x480 is small enough to fail on its odd width
    // alone.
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
        {{"plot", "m.dll"}, "--output FILE is required"},
        {{"run", "m.dll", "--size", "8x2", "--size", "8x2"}, "--size given twice"},
        {{"ini", "m.dll", "--output", "a", "--output", "b"}, "--output given twice"},
        {{"table", "m.dll", "extra"}, "unexpected argument \"extra\""},
        {{"table", "m.dll", "--quiet"}, "unexpected argument \"--quiet\""},
        {{"help", "run", "plot"}, "unexpected argument \"plot\""},
        {{"filter", "m.dll", "in.mp4"}, "no OUTPUT given"},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "more.mp4"}, "unexpected argument \"more.mp4\""},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "--"}, "no encoder options after --"},
        {{"table", "m.dll", "--", "-c:v", "ffv1"}, "unexpected argument \"--\""},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1h"}, "bad --at \"1h\""},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1:2:3:4"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1.2.3"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", ":5"}, "bad --at"},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "--ffmpeg", ""}, "--ffmpeg needs"},
    };
    for (const BadLine& c : cases) {
        try {
            ParseOptions(c.args);
            // Reached only when nothing was thrown. It records a failure and the loop goes on to
            // the next line.
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.args);
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Options, FilterLine) {
    const Options o = ParseOptions({"filter", "m.dll", "--ffmpeg", "/opt/ff", "in.mp4", "out.mkv",
                                    "--set", "Gamma=2", "--", "-c:v", "ffv1", "--set", "x"});
    EXPECT_EQ(o.input, "in.mp4");
    EXPECT_EQ(o.output, "out.mkv");
    EXPECT_EQ(o.ffmpegDir, "/opt/ff");
    // The line holds --set twice, but the one after "--" must not be counted here.
    ASSERT_EQ(o.sets.size(), 1u);
    // Everything after "--" is the encoder's, even what looks like ours.
    EXPECT_EQ(o.encoderOptions, (std::vector<std::string>{"-c:v", "ffv1", "--set", "x"}));
    // Seconds may have a fraction or start with a point, and minutes and hours may precede them.
    // The text is kept as given, not turned into a number.
    for (const char* at : {"12", "12.5", ".5", "1:02.5", "01:02:03.25"}) {
        EXPECT_EQ(ParseOptions({"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", at}).at,
                  at);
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
    // Settings keep the order of the command line.
    EXPECT_EQ(o.sets[1].key, "BlackLevel");
    EXPECT_EQ(o.sets[1].value, "16");
}

TEST(Options, OptionsMayComeBeforeTheModule) {
    // The word after --set is its value, so "Gamma=2" must not be taken for the module.
    const Options o = ParseOptions({"table", "--set", "Gamma=2", "m.dll", "--set", "BlackLevel=3"});
    EXPECT_EQ(o.module, "m.dll");
    ASSERT_EQ(o.sets.size(), 2u);
    EXPECT_EQ(o.sets[0].key, "Gamma");
}

TEST(Options, HelpNeedsNothingElse) {
    // Help lifts the usual demands: without it, run insists on a --size.
    EXPECT_TRUE(ParseOptions({"run", "--help"}).help);
    EXPECT_EQ(ParseOptions({"help"}).topic, "");
    EXPECT_EQ(ParseOptions({"help", "run"}).topic, "run");
}

// A command that names an option, a group or a positional argument the
// parser does not know would fail only when someone used it.
TEST(CommandTable, EveryNameItUsesExists) {
    for (const CommandEntry& c : Commands()) {
        SCOPED_TRACE(std::string(c.name));
        // Compares addresses, not names: if two entries shared a name, the lookup could return
        // only one of them and the other would fail here.
        EXPECT_EQ(FindCommand(c.name), &c);
        // Unequal truth values mean that exactly one pointer is null, so both handlers or none is
        // an error.
        EXPECT_NE(c.withModule == nullptr, c.plain == nullptr) << "exactly one handler";
        for (std::string_view n : c.options) {
            // A command may list an option by its own name or by a group, which stands for the
            // options that carry it.
            bool known = FindOption(n) != nullptr;
            for (const OptionEntry& o : OptionTable()) known = known || o.group == n;
            EXPECT_TRUE(known) << n;
        }
        for (std::string_view r : c.required) {
            const OptionEntry* o = FindOption(r);
            // An assertion rather than an expectation, since o is dereferenced below.
            ASSERT_NE(o, nullptr) << r;
            EXPECT_TRUE(Takes(c, *o)) << r;
            // An empty value name marks a flag. A required option must take a value, and the line
            // built below gives it one.
            EXPECT_FALSE(o->value.empty()) << r << " is a flag";
        }
        bool optional = false;
        for (std::string_view p : c.positionals) {
            const bool thisOptional = p.front() == '[';
            // Arguments are filled by position, so a required one after an optional one would be
            // ambiguous: with [A] B, a single word could be either.
            EXPECT_FALSE(optional && !thisOptional) << p << " follows an optional one";
            optional = optional || thisOptional;
        }
        // Every positional argument has a home: a full line parses.
        std::vector<std::string> line{std::string(c.name)};
        for (std::size_t i = 0; i < c.positionals.size(); ++i) {
            // The encoder options come last on a line, after the required options, so they are
            // added separately below.
            if (c.positionals[i].rfind("[-- ", 0) == 0) break;  // after the rest
            // Optional arguments are filled in too: two positionals give "p0" and "p1".
            line.push_back("p" + std::to_string(i));
        }
        for (std::string_view r : c.required) {
            line.push_back(std::string(r));
            // A size is checked while parsing, so it needs a real one with an even width; "v"
            // serves for the others.
            line.push_back(r == "--size" ? "8x2" : "v");
        }
        // The size is tested first because back() on an empty list is undefined.
        if (c.positionals.size() && c.positionals.back().rfind("[-- ", 0) == 0)
            line.insert(line.end(), {"--", "-c:v", "ffv1"});
        EXPECT_NO_THROW(ParseOptions(line));
        EXPECT_NE(CommandHelp(c).find(UsageLine(c)), std::string::npos);
    }
    // Looks at the whole option table, so an option that no command lists is checked as well.
    for (const OptionEntry& o : OptionTable()) EXPECT_NE(o.store, nullptr) << o.name;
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
    // The last good row is the smallest int, written as a subtraction because 2147483648 does not
    // fit an int literal.
    for (const auto& g : good) EXPECT_EQ(ParseSettingValue(g.text, g.divisor), g.value) << g.text;
    // Refused are empty or malformed texts, exponents, hexadecimal, leading spaces, values beyond
    // int, and more precision than the divisor holds.
    for (const char* bad :
         {"", ".", "abc", "1.2.3", "1e3", "1.0005", "0x10", "2147483648", "2147483.648", " 5"}) {
        EXPECT_THROW(ParseSettingValue(bad, 1000), HostError) << bad;
    }
    EXPECT_EQ(FormatSettingValue(1300, 1000), "1.300");
    // The sign must survive although the whole part is zero, and the fraction is padded to three
    // digits.
    EXPECT_EQ(FormatSettingValue(-5, 1000), "-0.005");
    EXPECT_EQ(FormatSettingValue(255, 1), "255");
}

}  // namespace
