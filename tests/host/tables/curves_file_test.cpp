/*
 * Tests the reading of curves files, first from bytes built in memory and then from disk. Words
 * makes the bytes; ParseCurvesFile takes them, fills the points and returns an empty string, or a
 * reason when it refuses. ReadCurvesFile goes by path and throws a HostError that carries the path
 * and, for a bad curve, that same reason. The files store a point as output then input, while a
 * KeyPoint is written input first, so the numbers swap places between the bytes and the expected
 * points.
 */
#include "host/tables/curves_file.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"
#include "tests/support/scratch_dir.h"

namespace {

// Big-endian 16-bit words, as the files hold them.
std::string Words(std::initializer_list<int> words) {
    std::string bytes;
    for (int w : words) {
        // High byte first: 300 is 0x012C and becomes the bytes 01 2C. The shift fixes the order,
        // whatever the machine's own is.
        bytes += static_cast<char>(w >> 8 & 0xff);
        bytes += static_cast<char>(w & 0xff);
    }
    return bytes;
}

TEST(CurvesFile, CompositeCurveApplies) {
    // Version 4, five curves; pairs are (output, input). The colour curves
    // after the first would be refused on their own and are not looked at.
    const std::string file = Words({4, 5,                           //
                                    3, 0,   0, 100, 64,  255, 255,  // composite
                                    2, 255, 0, 0,   0,              // falling
                                    2, 0,   0, 0,   0,              // equal inputs
                                    2, 0,   0, 300, 255,            // out of range
                                    2, 0,   0, 255, 255});
    std::vector<KeyPoint> points;
    ASSERT_EQ(ParseCurvesFile(file, &points), "");
    EXPECT_EQ(points, (std::vector<KeyPoint>{{0, 0}, {64, 100}, {255, 255}}));

    // Nineteen points is the most a curve holds.
    std::string nineteen = Words({1, 1, 19});
    // Point i has output 10 * i and input 14 * i, so the last has input 18 * 14 = 252 and output
    // 180: in range and strictly rising, which leaves the count as the thing tested.
    for (int i = 0; i < 19; ++i) nineteen += Words({i * 10, i * 14});
    ASSERT_EQ(ParseCurvesFile(nineteen, &points), "");
    // The vector still held three points from the parse before; 19 and not 22 shows that the
    // parser replaces what it is given.
    EXPECT_EQ(points.size(), 19u);
    EXPECT_EQ(points[18], (KeyPoint{252, 180}));
}

TEST(CurvesFile, ColourCurvesAreNeverRead) {
    // Whatever follows the composite curve leaves its points as they are.
    std::string twentyPoints = Words({20});
    for (int i = 0; i < 20; ++i) twentyPoints += Words({i, i});
    // A curve with its point count but no version or curve count, so that each case can put its
    // own header before it.
    const std::string composite = Words({2, 0, 0, 255, 255});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a colour curve of twenty points", Words({4, 2}) + composite + twentyPoints},
        {"a colour curve of one point", Words({4, 2}) + composite + Words({1, 0, 0})},
        {"the colour curves missing", Words({4, 5}) + composite},
        {"the file ends inside a colour curve", Words({4, 2}) + composite + Words({4, 0, 0})},
    };
    for (const auto& c : cases) {
        std::vector<KeyPoint> points;
        EXPECT_EQ(ParseCurvesFile(c.bytes, &points), "") << c.what;
        EXPECT_EQ(points, (std::vector<KeyPoint>{{0, 0}, {255, 255}})) << c.what;
    }
}

TEST(CurvesFile, Refusals) {
    // A whole file: version 1, one curve, twenty points. A case below cuts off the first four
    // bytes, which are the two header words, to put the same curve behind a header that announces
    // three.
    std::string twenty = Words({1, 1, 20});
    // In range and strictly rising, so only the count can be refused.
    for (int i = 0; i < 20; ++i) twenty += Words({i, i});
    const struct {
        const char* what;
        // Bytes and not words, since a file may end in the middle of one: two points need 8 bytes,
        // and the case half a word short has 7.
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "too short"},
        {"version only", Words({4}), "too short"},
        {"no curves", Words({4, 0}), "no curves"},
        {"count past the end", Words({4, 1}), "ends before the composite curve (1 of 1)"},
        {"points past the end", Words({4, 1, 3, 0, 0, 255, 255}),
         "ends inside the composite curve (1 of 1)"},
        {"half a word short", Words({4, 1, 2, 0, 0, 255}) + "\xff", "ends inside the composite"},
        {"one point", Words({4, 1, 1, 0, 0}),
         "the composite curve (1 of 1) has 1 point; a curve has 2 to 19"},
        {"twenty points", twenty, "has 20 points"},
        {"twenty points before colour curves", Words({4, 3}) + twenty.substr(4), "(1 of 3) has 20"},
        {"composite not increasing", Words({4, 1, 3, 0, 0, 10, 128, 20, 128}),
         "not strictly increasing"},
        {"composite out of range", Words({4, 1, 2, 0, 0, 256, 255}), "out of range"},
    };
    for (const auto& c : cases) {
        std::vector<KeyPoint> points;
        const std::string error = ParseCurvesFile(c.bytes, &points);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": \"" << error << "\"";
    }
}

TEST(CurvesFile, ReadFromDisk) {
    ScratchDir dir;
    const auto good = dir.Write("lift.acv", Words({1, 1, 2, 20, 0, 240, 255}));
    const auto points = ReadCurvesFile(good.string());
    // Output 20 at input 0 and output 240 at input 255; pairs read the wrong way round would start
    // with {20, 0}.
    EXPECT_EQ(points, (std::vector<KeyPoint>{{0, 20}, {255, 240}}));

    // This file can be read but holds a bad curve, which tells a refusal by the parser from a file
    // that cannot be opened.
    const auto bad = dir.Write("bad.acv", Words({1, 1, 1, 0, 0}));
    const std::string missing = (dir.path() / "missing.acv").string();
    const struct {
        std::string path, message;
    } failures[] = {
        {missing, "cannot read curves file " + missing},
        {bad.string(),
         "curves file " + bad.string() + ": the composite curve (1 of 1) has 1 point;"},
    };
    for (const auto& f : failures) {
        try {
            ReadCurvesFile(f.path);
            ADD_FAILURE() << "read " << f.path;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitData);
            EXPECT_NE(std::string(e.what()).find(f.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
