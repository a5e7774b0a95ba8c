/*
 * Checks how a command line becomes Options, or a usage error. The first test feeds lines that
 * must be refused and compares the exit code and part of the message. The others parse good lines
 * and look at the fields: which operand became the module, the input or the output, which options
 * were collected in order, and what was passed through untouched. All go through ParseOptions,
 * whose arguments start at the command's name, without the program's.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cli/parse_options.h"
#include "host/system/host_error.h"

namespace {

// Keeps only the options of the parsed line. A HostError from the parser passes straight through,
// which the bad-line test relies on.
Options ParseOptions(const std::vector<std::string>& args) {
    return ParseCommandLine(args).options;
}

struct BadLine {
    std::vector<std::string> args;
    // A piece of the expected message, looked for anywhere in the text, so it need not be the
    // whole sentence.
    const char* message;
};

TEST(Options, BadCommandLinesAreUsageErrors) {
    // Apart from the fault it is listed for, a line should be complete, or another error could be
    // reported first: the --at cases therefore carry a module, an input and an output. Several
    // rows mark a limit, such as --shard, where K runs from 1 to N and both 0/3 and 4/3 are
    // refused.
    const BadLine cases[] = {
        {{}, "no command given"},
        {{"ini", ""}, "no module given"},  // found by fuzzing: an empty module name was taken
        {{"table", "m.dll", "--module", "n.dll"}, "the module is given twice"},
        {{"filter", "in.mp4"}, "no OUTPUT given"},
        {{"preview", "--output", "p.png"}, "no INPUT given"},
        {{"table", "m.dll", "n.dll"}, "unexpected argument \"n.dll\""},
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
        {{"table", "m.dll", "--plot", "p.svg"}, "unexpected argument \"--plot\""},
        {{"levels", "in.mp4", "--module", "m.dll"}, "levels: --module goes with --plot"},
        {{"table", "m.dll", "--points", "0/0 255/255", "--acv", "c.acv"}, "use one"},
        {{"ini", "m.dll", "--acv", "c.acv", "--set", "Gamma=2"}, "--acv gives the whole table"},
        {{"plot", "m.dll", "--output", "p.svg", "--interp", "linear"}, "--interp goes with"},
        {{"help", "run", "plot"}, "unexpected argument \"plot\""},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "more.mp4"}, "unexpected argument \"more.mp4\""},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "--"}, "no encoder options after --"},
        {{"table", "m.dll", "--", "-c:v", "ffv1"}, "unexpected argument \"--\""},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1h"}, "bad --at \"1h\""},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1:2:3:4"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1.2.3"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", ":5"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "s"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1:02s"}, "bad --at"},
        // Each of these ffmpeg refuses, or reads as another time.
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "."}, "bad --at \".\""},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1:."}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "1::2"}, "bad --at"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "00:99:99"}, "0 to 59"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "75:00"}, "0 to 59"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "0:0:123"}, "0 to 59"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "99999999999999999999"},
         "too large"},
        {{"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", "999999:00:00"}, "too large"},
        {{"filter", "m.dll", "in.mp4", "out.mp4", "--ffmpeg", ""}, "--ffmpeg needs"},
        {{"batch", "m.dll", "in"}, "--output-dir DIR is required"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--jobs", "0"}, "bad --jobs \"0\""},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--jobs", "2.5"}, "bad --jobs"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--shard", "0/3"}, "bad --shard"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--shard", "4/3"}, "shard 4 of only 3"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--shard", "3"}, "expected K/N"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--format", ".m/kv"}, "bad --format"},
        {{"batch", "m.dll", "in", "--output-dir", "o", "--points", "0/0 255/255", "--set",
          "Gamma=2"},
         "--points gives the whole table"},
        {{"table", "m.dll", "-y"}, "unexpected argument \"-y\""},
    };
    for (const BadLine& c : cases) {
        try {
            ParseOptions(c.args);
            // Reached only when the parser did not throw. ADD_FAILURE records it and lets the loop
            // go on to the remaining cases, where FAIL would leave the test.
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.args);
        } catch (const HostError& e) {
            // The code is checked besides the text, so a line refused with the right words but as
            // another kind of failure does not pass.
            EXPECT_EQ(e.code(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// The module comes first only where one operand more than the command
// takes is given, so that no operand reads two ways.
TEST(Options, TheModuleAsAFirstOperandOrByOption) {
    // filter takes two operands, so a third makes the first one the module; with two, or with
    // --module given, none is. table takes no operand of its own, so a single one can only be the
    // module. An empty string means not given.
    const struct {
        std::vector<std::string> args;
        const char *module, *input, *output;
    } cases[] = {
        {{"filter", "in.mp4", "out.mp4"}, "", "in.mp4", "out.mp4"},
        {{"filter", "m.so", "in.mp4", "out.mp4"}, "m.so", "in.mp4", "out.mp4"},
        {{"filter", "in.mp4", "--module", "m.so", "out.mp4"}, "m.so", "in.mp4", "out.mp4"},
        {{"preview", "in.mp4", "--output", "p.png"}, "", "in.mp4", "p.png"},
        {{"preview", "m.so", "in.mp4", "--output", "p.png"}, "m.so", "in.mp4", "p.png"},
        {{"table"}, "", "", ""},
        {{"table", "m.so"}, "m.so", "", ""},
        {{"levels", "in.mp4"}, "", "in.mp4", ""},
    };
    for (const auto& c : cases) {
        const Options o = ParseOptions(c.args);
        EXPECT_EQ(o.module, c.module) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.input, c.input) << ::testing::PrintToString(c.args);
        // Both filter's second operand and preview's --output end up in this one field.
        EXPECT_EQ(o.output, c.output) << ::testing::PrintToString(c.args);
    }
}

TEST(Options, FilterLine) {
    // --ffmpeg and its value stand between the module and the input, and must not be counted as
    // operands.
    const Options o = ParseOptions({"filter", "m.dll", "--ffmpeg", "/opt/ff", "in.mp4", "out.mkv",
                                    "--set", "Gamma=2", "--", "-c:v", "ffv1", "--set", "x"});
    EXPECT_EQ(o.input, "in.mp4");
    EXPECT_EQ(o.output, "out.mkv");
    EXPECT_EQ(o.ffmpegDir, "/opt/ff");
    // One entry, not two: the --set after "--" was not read as a setting. The assertion also stops
    // the test here if the count is wrong.
    ASSERT_EQ(o.settings.sets.size(), 1u);
    // Everything after "--" is the encoder's, even what looks like ours.
    EXPECT_EQ(o.encoderOptions, (std::vector<std::string>{"-c:v", "ffv1", "--set", "x"}));
    // The time stays the text that was typed: "12." keeps its point and "0000000000012" its zeros.
    for (const char* at : {"12", "12.5", "12.", "1:02.5", "01:02:03.25", "0000000000012"}) {
        EXPECT_EQ(ParseOptions({"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", at}).at,
                  at);
    }
    // A closing s is dropped, "12.5s" giving "12.5", so the expected text is the argument less its
    // last character. The bad lines above show that it is refused after a colon form such as
    // "1:02s" or with no number before it.
    for (const char* at : {"3s", "12.5s"}) {
        EXPECT_EQ(ParseOptions({"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", at}).at,
                  std::string(at, std::strlen(at) - 1));
    }
    // ffmpeg wants a digit before the point.
    EXPECT_EQ(ParseOptions({"preview", "m.dll", "in.mp4", "--output", "p.png", "--at", ".5"}).at,
              "0.5");
}

TEST(Options, BatchLine) {
    // The module is named by option here, so the first operand, a.mp4, stays an input.
    const Options o =
        ParseOptions({"batch", "--module",     "m.dll", "a.mp4",    "--jobs", "3",       "shoot",
                      "-y",    "--output-dir", "out",   "--format", ".MKV",   "--shard", "2/5",
                      "--set", "Gamma=2",      "b.mov", "--",       "-c:v",   "ffv1"});
    // Every operand is an INPUT, options between them too.
    EXPECT_EQ(o.module, "m.dll");
    // The inputs keep the order of the line, and values such as "3" after --jobs are not among
    // them.
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.mp4", "shoot", "b.mov"}));
    EXPECT_EQ(o.outputDir, "out");
    // ".MKV" loses its point and is put in lower case.
    EXPECT_EQ(o.format, "mkv");
    EXPECT_EQ(o.jobs, 3);
    // "2/5" splits into the shard, counted from 1, and the number of shards.
    EXPECT_EQ(o.shard, 2);
    EXPECT_EQ(o.shards, 5);
    EXPECT_EQ(o.replace, Replace::kYes);
    // What batch passes on to filter, as it was given.
    ASSERT_EQ(o.given.size(), 7u);
    // The entries follow the line: --module, --jobs, -y, --output-dir, --format, --shard, --set.
    // Operands and the encoder's options are not in the list, which makes -y index 2 and --set
    // index 6.
    EXPECT_EQ(o.given[2].name, "-y");
    // A flag has no value, and whoever writes the line out again must not add an empty word after
    // it.
    EXPECT_FALSE(o.given[2].takesValue);
    EXPECT_EQ(o.given[6].name, "--set");
    EXPECT_EQ(o.given[6].value, "Gamma=2");
    EXPECT_EQ(o.encoderOptions, (std::vector<std::string>{"-c:v", "ffv1"}));
    // The INPUTs may all come from --inputs-from.
    EXPECT_TRUE(ParseOptions({"batch", "--inputs-from", "-", "--output-dir", "o"}).inputs.empty());
}

TEST(Options, RunLine) {
    const Options o =
        ParseOptions({"run", "GammaFilter.dll", "--size", "720x576", "--set", "Gamma=1.3", "--set",
                      "BlackLevel=16", "--frames", "3", "--input", "a.yuv"});
    EXPECT_EQ(o.width, 720);
    EXPECT_EQ(o.height, 576);
    EXPECT_EQ(o.frames, 3);
    EXPECT_EQ(o.input, "a.yuv");
    // --set may be repeated and each one is kept in order, unlike --size, which is refused when
    // given twice.
    ASSERT_EQ(o.settings.sets.size(), 2u);
    EXPECT_EQ(o.settings.sets[1].key, "BlackLevel");
    // The value is still text at this point.
    EXPECT_EQ(o.settings.sets[1].value, "16");
}

TEST(Options, OptionsMayComeBeforeTheModule) {
    // "Gamma=2" is taken as the value of --set, so m.dll is the first operand although it is the
    // fourth word.
    const Options o = ParseOptions({"table", "--set", "Gamma=2", "m.dll", "--set", "BlackLevel=3"});
    EXPECT_EQ(o.module, "m.dll");
    ASSERT_EQ(o.settings.sets.size(), 2u);
    EXPECT_EQ(o.settings.sets[0].key, "Gamma");
}

TEST(Options, HelpNeedsNothingElse) {
    // Without --help this line would be refused for its missing --size.
    EXPECT_TRUE(ParseOptions({"run", "--help"}).help);
    // A bare help leaves the topic empty; a command's name after it becomes the topic.
    EXPECT_EQ(ParseOptions({"help"}).topic, "");
    EXPECT_EQ(ParseOptions({"help", "run"}).topic, "run");
}

}  // namespace
