/*
 * Checks the path from luma samples to suggested settings: counting into a histogram, percentiles,
 * the suggestion and the printed report. Counting is compared with a plain loop, while percentiles
 * and suggestions run over cases read from a shared text file. Those cases fill their histograms
 * by hand through Samples, so an error in the counting code cannot hide in them. The report test
 * uses small histograms whose percentiles can be worked out on paper.
 */
#include "host/analysis/luma_levels.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// (value, how many samples of it)
LumaHistogram Histogram(const std::vector<std::pair<int, int>>& runs) {
    LumaHistogram h;
    for (const auto& [value, count] : runs) {
        // The parentheses matter: with braces this could become a list of two bytes instead of
        // count copies of value.
        const std::vector<std::uint8_t> samples(count, static_cast<std::uint8_t>(value));
        h.Add(samples.data(), samples.size());
    }
    return h;
}

TEST(LumaLevels, PackedFramesCountOnlyLuma) {
    // Luma sits at the even offsets: 10, 20, 10, 255. The odd bytes 99, 98, 97 and 0 are chroma
    // and differ from every luma value, so one counted by mistake shows up in the last check.
    const std::uint8_t yuyv[] = {10, 99, 20, 98, 10, 97, 255, 0};
    LumaHistogram h;
    h.AddPacked(yuyv, sizeof yuyv);
    EXPECT_EQ(h.total, 4u);
    EXPECT_EQ(h.counts[10], 2u);
    EXPECT_EQ(h.counts[20], 1u);
    EXPECT_EQ(h.counts[255], 1u);
    EXPECT_EQ(h.counts[99] + h.counts[98] + h.counts[97] + h.counts[0], 0u);
}

// The counting loop takes 8-byte words, then a tail: lengths
// around that, plain and packed (with bytes past the last whole group),
// against a count one sample at a time.
TEST(LumaLevels, CountsEveryLengthAsOneByOne) {
    std::vector<std::uint8_t> bytes(300);
    // Squares modulo 7 are 0, 1, 2 or 4, and i & 8 adds 0 or 8, so only eight values occur and
    // each repeats often, both within a word and across words.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * i % 7 + (i & 8));
    for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 255u, 300u}) {
        LumaHistogram plain, packed, expectedPlain, expectedPacked;
        plain.Add(bytes.data(), n);
        packed.AddPacked(bytes.data(), n);
        for (std::size_t i = 0; i < n; ++i) ++expectedPlain.counts[bytes[i]];
        // Only whole groups of four count, two luma samples each: n = 7 has one group and gives 2,
        // the same as n / 4 * 2. Writing i + 3 < n avoids n - 3, which would wrap for n below 3.
        for (std::size_t i = 0; i + 3 < n; i += 4) {
            ++expectedPacked.counts[bytes[i]];
            ++expectedPacked.counts[bytes[i + 2]];
        }
        EXPECT_EQ(plain.counts, expectedPlain.counts) << n;
        EXPECT_EQ(plain.total, n);
        EXPECT_EQ(packed.counts, expectedPacked.counts) << n;
        EXPECT_EQ(packed.total, n / 4 * 2) << n;
    }
    // Counts go on across calls.
    LumaHistogram once, twice;
    once.Add(bytes.data(), 5);
    twice.Add(bytes.data(), 5);
    twice.Add(bytes.data(), 5);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(twice.counts[v], 2 * once.counts[v]) << v;
}

// One value over and over lands in one small count of each lane: runs
// longer than such a count holds, plain and packed, still come out whole.
TEST(LumaLevels, LongRunsOfOneValue) {
    // Each byte position of an 8-byte word meets the value at least 3 * 65536 = 196608 times. The
    // extra 13 bytes are one more word and a tail of 5.
    const std::size_t n = 3 * 65536 * 8 + 13;
    const std::vector<std::uint8_t> bytes(n, 200);
    LumaHistogram plain, packed;
    plain.Add(bytes.data(), n);
    packed.AddPacked(bytes.data(), n);
    EXPECT_EQ(plain.counts[200], n);
    // 1572877 / 4 * 2 is 786438. The chroma bytes are 200 as well, so counting them would double
    // the result.
    EXPECT_EQ(packed.counts[200], n / 4 * 2);
}

// tests/data/levels_cases.txt, which the table editor page's tests read too.
struct Case {
    // The line number in the case file, kept for failure messages.
    int line;
    std::vector<std::string> fields;
};

// The fields between " | ", without the spaces around them.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    // An empty field between two separators is kept as "", but a separator that ends the line adds
    // no field after it.
    for (std::string f; std::getline(in, f, '|');) {
        const auto first = f.find_first_not_of(' '), last = f.find_last_not_of(' ');
        // A field of nothing but spaces has no first position, and substr would throw on npos.
        fields.push_back(first == std::string::npos ? "" : f.substr(first, last - first + 1));
    }
    return fields;
}

// The cases of one kind, "percentile" or "suggest", without the kind.
std::vector<Case> ReadCases(const std::string& kind, std::size_t fields) {
    // A file that cannot be opened yields no lines and so an empty result, which the callers catch
    // by asking for at least 10 cases.
    std::ifstream in(GF_LEVELS_CASES);
    std::vector<Case> cases;
    std::string line;
    // Blank and comment lines are counted too, so n is the line an editor shows.
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == '#') continue;
        auto f = Fields(line);
        if (f[0] != kind) continue;
        f.erase(f.begin());
        // A line with the wrong number of fields fails the test and is left out, so callers may
        // index the fields without checking.
        if (f.size() != fields)
            ADD_FAILURE() << "line " << n << " has " << f.size() << " fields after " << kind;
        else
            cases.push_back({n, f});
    }
    return cases;
}

// "V", "V*N" and "A-B" words, as the case file writes samples.
LumaHistogram Samples(const std::string& text) {
    LumaHistogram h;
    std::istringstream words(text);
    for (std::string w; words >> w;) {
        int low = 0, high = 0, count = 1;
        char sep = 0;
        std::istringstream word(w);
        word >> low;
        high = low;
        // "16*3" is three samples of 16, "10-12" one each of 10, 11 and 12, and "10-12*2" two of
        // each. A bare "16" never enters the loop and counts once.
        while (word >> sep) {
            if (sep == '-') word >> high;
            if (sep == '*') word >> count;
        }
        for (int v = low; v <= high; ++v) {
            h.counts[v] += count;
            // The counts are written directly here, so total has to be kept in step by hand.
            h.total += count;
        }
    }
    return h;
}

TEST(LumaLevels, PercentilesOfTheSharedCases) {
    const auto cases = ReadCases("percentile", 4);
    ASSERT_GE(cases.size(), 10u) << "cannot read " << GF_LEVELS_CASES;
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.fields[0]);
        // The fields are the case's name, its samples, the percentage and the expected value.
        EXPECT_NEAR(Percentile(Samples(c.fields[1]), std::stod(c.fields[2])),
                    std::stod(c.fields[3]), 1e-9);
    }
}

TEST(LumaLevels, SuggestionsOfTheSharedCases) {
    const auto cases = ReadCases("suggest", 5);
    ASSERT_GE(cases.size(), 10u) << "cannot read " << GF_LEVELS_CASES;
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line) + ": " + c.fields[0]);
        const SuggestedSettings s = SuggestSettings(Samples(c.fields[1]), std::stod(c.fields[2]));
        std::istringstream want(c.fields[3]);
        // If the field holds fewer than three numbers, the ones not reached stay -1.
        int black = -1, white = -1, gamma = -1;
        want >> black >> white >> gamma;
        EXPECT_EQ(s.blackLevel, black);
        EXPECT_EQ(s.whiteLevel, white);
        EXPECT_EQ(s.gamma, gamma);
        // "-" stands for no note at all; other text only has to occur somewhere in the note.
        if (c.fields[4] == "-")
            EXPECT_EQ(s.note, "");
        else
            EXPECT_NE(s.note.find(c.fields[4]), std::string::npos) << s.note;
    }
}

TEST(LumaLevels, Report) {
    // The 100 samples have positions 0 to 99, so 0.1 % falls at 0.099, between 16 and 60, and 99.9
    // % at 98.901, between 60 and 235. Gamma brings the median to half: ln(40/198) / ln(0.5) =
    // 2.307.
    const LumaHistogram video = Histogram({{16, 1}, {60, 98}, {235, 1}});
    const std::string report =
        LevelsReport(video, SuggestSettings(video, 0.1), 0.1, "clip.mp4: 1 of 1 frames");
    // 0.1 %: 16 + 44 * 0.099; 99.9 %: 60 + 175 * 0.901; t = 40/198
    for (const char* line :
         {"clip.mp4: 1 of 1 frames\n", "  minimum   16\n", "  0.1 %     20.4\n",
          "  1 %       59.6\n", "  median    60\n", "  99 %      61.8\n", "  99.9 %    217.7\n",
          "  maximum   235\n", "video range: nothing below 16 or above 235\n",
          "  --set BlackLevel=20 --set WhiteLevel=218 --set Gamma=2.307\n",
          "[GammaFilter]\nBlackLevel=20\nWhiteLevel=218\nGamma=2307\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << " in\n" << report;

    // Of 10 samples, 0 and 15 lie below 16 and two lie above 235, 20 % each. The 99.9 % position,
    // 8.991, falls between two samples of 236, so no decimal is printed.
    const LumaHistogram full = Histogram({{0, 1}, {15, 1}, {128, 6}, {236, 2}});
    const std::string outside = LevelsReport(full, SuggestSettings(full, 0.1), 0.1, "x");
    EXPECT_EQ(outside.find("video range"), std::string::npos);
    EXPECT_NE(outside.find("outside 16..235: 2 samples below (20.000 %), 2 above (20.000 %)\n"),
              std::string::npos)
        << outside;
    EXPECT_NE(outside.find("  99.9 %    236\n"), std::string::npos) << outside;
}

}  // namespace
