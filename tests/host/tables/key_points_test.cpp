/*
 * Tests key points from their text form through to the finished table of 256 entries. The shared
 * cases come from a file named by a macro; each gives an interpolation, the points, and either the
 * table or the error wanted. A case runs through ParseInterpolation, ParseKeyPoints and
 * KeyPointTable in that order, and stops after the second where an error is wanted. The text forms
 * and the interpolation names have tests of their own, with their cases written in place.
 */
#include "host/tables/key_points.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_fields.h"

namespace {

struct Case {
    int line;
    std::string name, interpolation, points, result;
};

std::vector<Case> ReadCases() {
    std::vector<Case> cases;
    for (const auto& [n, f] : ReadCaseLines(GF_KEY_POINT_CASES, 4))
        cases.push_back({n, f[0], f[1], f[2], f[3]});
    return cases;
}

TEST(KeyPoints, SharedCases) {
    const std::vector<Case> cases = ReadCases();
    // Without this, an unreadable file that gave no cases would let the loop below pass with
    // nothing checked.
    ASSERT_GE(cases.size(), 30u) << "cannot read " << GF_KEY_POINT_CASES;
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.name);
        Interpolation interpolation;
        ASSERT_TRUE(ParseInterpolation(c.interpolation, &interpolation));
        std::vector<KeyPoint> points;
        const std::string error = ParseKeyPoints(c.points, &points);
        // rfind from position 0 can match only at the start. The 7 below is the length of "error:
        // ", and what follows it must occur somewhere in the message.
        if (c.result.rfind("error: ", 0) == 0) {
            EXPECT_NE(error.find(c.result.substr(7)), std::string::npos) << error;
            continue;
        }
        ASSERT_EQ(error, "");
        const auto table = KeyPointTable(points, interpolation);
        std::istringstream want(c.result);
        int expected, i = 0;
        // i counts the values compared, so a result with too few numbers ends the loop early and
        // fails the check for 256 after it.
        for (; want >> expected && i < 256; ++i)
            EXPECT_EQ(static_cast<int>(table[i]), expected) << "input " << i;
        EXPECT_EQ(i, 256);
    }
}

TEST(KeyPoints, TextForms) {
    const struct {
        const char* text;
        // Empty pieces between separators add no points: the last text has five commas and still
        // gives 3.
        std::size_t count;
    } good[] = {
        {"0/0 255/255", 2},
        {"  0/0\t\t128/100   255/255  ", 3},
        {"0/0,255/255", 2},  // as a link writes them
        {",0/0, 128/100,,255/255,", 3},
    };
    for (const auto& g : good) {
        std::vector<KeyPoint> points;
        EXPECT_EQ(ParseKeyPoints(g.text, &points), "") << g.text;
        EXPECT_EQ(points.size(), g.count) << g.text;
    }
    const struct {
        const char* text;
        const char* reason;
    } bad[] = {
        {"0/0 255/255/255", "bad point \"255/255/255\""},
        {"0/0 /255", "bad point"},
        {"0/0 1234567/255", "bad point"},  // no overflow into a small number
        {"0/0 255/255 -", "bad point"},
        {"0/0;255/255", "bad point \"0/0;255/255\""},
        {"0/0,/255", "bad point \"/255\""},
        {"   ", "fewer than two points (0 given)"},
        {"10/20 5/30", "not strictly increasing: 5/30 after 10/20"},
        {"0/0 -1/3", "point -1/3 out of range"},
    };
    for (const auto& b : bad) {
        std::vector<KeyPoint> points;
        const std::string error = ParseKeyPoints(b.text, &points);
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << ": " << error;
    }
}

TEST(KeyPoints, InterpolationNames) {
    for (const char* name : {"pchip", "natural", "linear"}) {
        Interpolation i;
        ASSERT_TRUE(ParseInterpolation(name, &i)) << name;
        // The name must come back unchanged from its trip through the enum.
        EXPECT_STREQ(InterpolationName(i), name);
    }
    Interpolation i;
    // Names match exactly, so capitals or a trailing space are refused.
    for (const char* name : {"", "PCHIP", "cubic", "pchip "})
        EXPECT_FALSE(ParseInterpolation(name, &i)) << name;
}

}  // namespace
