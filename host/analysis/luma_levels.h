// The levels of footage: a histogram of its luma, its percentiles, and the
// settings that stretch it between black and white with the median at
// mid-grey.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

struct LumaHistogram {
    std::array<std::uint64_t, 256> counts{};
    std::uint64_t total = 0;

    void Add(const std::uint8_t* luma, std::size_t samples);
    // The luma of packed 4:2:2 rows: bytes 0 and 2 of every group of four.
    void AddPacked(const std::uint8_t* yuyv, std::size_t bytes);
};

// The value below which `percent` of the samples lie, interpolated
// linearly between the two samples around that rank (the 50th is the
// median). The histogram holds at least one sample.
double Percentile(const LumaHistogram& histogram, double percent);

// The range of the Gamma setting, in thousandths. 0 is a hard step, no
// tone curve, so a suggestion stays above it.
constexpr int kGammaMinimum = 1, kGammaMaximum = 3000;

// The share of the samples, in percent, at which one value's weight on the
// suggestion is said.
constexpr double kLargeShare = 20.0;

struct SuggestedSettings {
    int blackLevel = 0, whiteLevel = 255;
    int gamma = 1000;  // thousandths
    double median = 0;
    std::string note;  // why a value is not what the levels alone would give
};

// Black and white at the percentiles clipPercent and 100 - clipPercent,
// rounded to whole levels and kept at least one apart; a gamma under which
// the median comes out at half of full scale, where one can.
SuggestedSettings SuggestSettings(const LumaHistogram& histogram, double clipPercent);

// The report levels prints: what was read, the statistics, "video range"
// when nothing lies below 16 or above 235, and the suggested settings as
// --set options, then `more`, and last the settings-file lines, ready to
// paste.
std::string LevelsReport(const LumaHistogram& histogram, const SuggestedSettings& settings,
                         double clipPercent, const std::string& what, const std::string& more = "");
