// How much of a video-range picture's luma a table sends out of 16..235,
// where a player shows it as plain black or plain white.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/analysis/luma_levels.h"

struct RangeLeak {
    std::uint64_t total = 0;
    std::uint64_t belowBefore = 0, aboveBefore = 0;  // the source's, below 16 and above 235
    std::uint64_t belowAfter = 0, aboveAfter = 0;    // through the table
};

RangeLeak VideoRangeLeak(const LumaHistogram& source, const std::array<std::uint8_t, 256>& table);

// What filter and preview say of it: "" when the table sends no more of
// the luma out of 16..235 than the source had there.
std::string RangeLeakNote(const RangeLeak& leak);
