/*
 * Judges a table from the source's histogram alone: VideoRangeLeak counts the samples outside
 * 16..235 before and after the mapping, and RangeLeakNote words the result when either end has
 * grown.
 */
#include "host/analysis/range_leak.h"

#include <cstdio>

RangeLeak VideoRangeLeak(const LumaHistogram& source, const std::array<std::uint8_t, 256>& table) {
    RangeLeak r;
    r.total = source.total;
    for (int v = 0; v < 256; ++v) {
        const std::uint64_t n = source.counts[v];
        if (v < 16) r.belowBefore += n;
        if (v > 235) r.aboveBefore += n;
        // With table[20] = 10, the samples at 20 count as below only afterwards.
        if (table[v] < 16) r.belowAfter += n;
        if (table[v] > 235) r.aboveAfter += n;
    }
    return r;
}

std::string RangeLeakNote(const RangeLeak& r) {
    // The ends are compared separately, so a gain below is reported even when fewer samples lie
    // above; the zero test also guards the division by total.
    if (r.total == 0 || (r.belowAfter <= r.belowBefore && r.aboveAfter <= r.aboveBefore)) return "";
    const auto share = [&](std::uint64_t n) { return 100.0 * static_cast<double>(n) / r.total; };
    char b[320];
    std::snprintf(b, sizeof b,
                  "the source is video range: after the table %.1f %% of its luma lies below 16 "
                  "and %.1f %% above 235 (%.1f %% and %.1f %% before), which a player shows as "
                  "plain black and plain white; --range video keeps the table inside 16..235",
                  share(r.belowAfter), share(r.aboveAfter), share(r.belowBefore),
                  share(r.aboveBefore));
    return b;
}
