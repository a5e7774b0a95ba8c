/*
 * Draws a luma histogram as SVG, alone or together with the histogram that a table would turn it
 * into. HistogramPlot derives the second histogram from the counts and the table, without going
 * back to the samples. It then picks one peak for both, so that their heights can be compared, and
 * HistogramPath turns each set of counts into a stepped outline. Axis, ticks and legend follow.
 */
#include "host/render/histogram_plot.h"

#include <algorithm>

#include "host/render/svg.h"

namespace {

// The histogram as a filled outline over inputs 0..255, scaled to `peak`.
std::string HistogramPath(const std::array<std::uint64_t, 256>& counts, std::uint64_t peak,
                          double left, double bottom, double width, double height,
                          const std::string& style) {
    auto to = [](std::string& d, double x, double y) {
        d += " L";
        d += SvgNumber(x);
        d += ' ';
        d += SvgNumber(y);
    };
    // The outline starts at the bottom left, climbs over the levels and returns to the bottom
    // right, so that closing it with Z runs along the baseline.
    std::string d = "M";
    d += SvgNumber(left);
    d += ' ';
    d += SvgNumber(bottom);
    for (int v = 0; v < 256; ++v) {
        // Counts above the peak are cut to full height, and a peak of 0 gives a flat line instead
        // of a division by zero. With peak 200 and height 300, a count of 50 is a share of 0.25
        // and rises 75 units.
        const double share =
            peak ? static_cast<double>(counts[v] < peak ? counts[v] : peak) / peak : 0;
        const double y = bottom - share * height;
        // Two points at the same height make a flat top for each level; at a width of 512 a step
        // is 2 units wide.
        to(d, left + v * width / 256, y);
        to(d, left + (v + 1) * width / 256, y);
    }
    to(d, left + width, bottom);
    d += " Z";
    return "<path d=\"" + d + "\" " + style + "/>\n";
}

}  // namespace

std::string HistogramPlot(const std::string& source, const LumaHistogram& before,
                          const LumaTable* table, const std::string& settings) {
    std::array<std::uint64_t, 256> after{};
    if (table != nullptr)
        for (int v = 0; v < 256; ++v) after[(*table)[v]] += before.counts[v];
    // Scaled to the tallest bar of either, but a lone spike (all the
    // clipped samples land on 0 or 255) must not flatten the rest: at most
    // four times the tallest bar of the input's inner levels.
    std::uint64_t peak = 0, inner = 0;
    for (int v = 0; v < 256; ++v) {
        peak = std::max({peak, before.counts[v], after[v]});
        if (v > 0 && v < 255) inner = std::max(inner, before.counts[v]);
    }
    // If the tallest inner level holds 100 samples and level 0 holds 5000, the peak becomes 400
    // and the bar at 0 is cut there. With no samples in the inner levels the peak stays as it is,
    // or it would drop to 0 and flatten everything.
    if (inner > 0 && peak > 4 * inner) peak = 4 * inner;

    constexpr double kLeft = 40, kTop = 60, kWidth = 512, kHeight = 300;
    constexpr double kLegend = kTop + kHeight + 39;
    std::string svg = SvgStart(600, 420);
    svg +=
        SvgText(300, 22, "luma histogram of " + source, "text-anchor=\"middle\" font-size=\"15\"");
    svg += SvgText(300, 40, table ? "before, and after " + settings : std::string("as it is"),
                   "text-anchor=\"middle\" font-size=\"11\"");
    // The after bars filled and see-through, the before outline on top:
    // where they meet, both still show.
    const std::string beforeStyle = "fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\"";
    const std::string afterStyle = "fill=\"#1f5fbf\" fill-opacity=\"0.45\" stroke=\"none\"";
    if (table != nullptr)
        svg += HistogramPath(after, peak, kLeft, kTop + kHeight, kWidth, kHeight, afterStyle);
    svg += HistogramPath(before.counts, peak, kLeft, kTop + kHeight, kWidth, kHeight, beforeStyle);
    for (int v : {0, 16, 64, 128, 192, 235, 255}) {
        // The half puts the tick under the middle of the level's step: level 16 spans 72 to 74 and
        // its tick stands at 73.
        const double x = kLeft + (v + 0.5) * kWidth / 256;
        svg += SvgLine(x, kTop + kHeight, x, kTop + kHeight + 5, "stroke=\"#444\"");
        svg += SvgText(x, kTop + kHeight + 18, std::to_string(v), "text-anchor=\"middle\"");
    }
    svg += SvgLine(kLeft, kTop + kHeight, kLeft + kWidth, kTop + kHeight, "stroke=\"#444\"");
    svg += SvgLine(kLeft + 10, kLegend, kLeft + 24, kLegend, beforeStyle);
    svg += SvgText(kLeft + 30, kLegend + 4, "before", "");
    if (table != nullptr) {
        // The swatch is 10 high and starts 5 above kLegend, so it is centred on the height of the
        // line sample for "before". Both samples reuse the plot's own styles.
        svg += "<rect x=\"" + SvgNumber(kLeft + 110) + "\" y=\"" + SvgNumber(kLegend - 5) +
               "\" width=\"14\" height=\"10\" " + afterStyle + "/>\n";
        svg += SvgText(kLeft + 130, kLegend + 4, "after", "");
    }
    svg += "</svg>\n";
    return svg;
}
