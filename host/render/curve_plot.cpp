/*
 * Turns a filled-in CurvePlot into a complete SVG document and returns it as text. Everything
 * drawn comes from the struct, so the caller decides the titles, whether the levels are shown and
 * which points are circled; no module or file is touched here. Grid, frame and diagonal go in
 * first, then the levels, the curve and the circles, because later SVG elements cover earlier
 * ones.
 */
#include "host/render/curve_plot.h"

#include "host/render/svg.h"

namespace {

constexpr double kLeft = 60, kTop = 50, kSide = 480;

// The plot area is 480 wide for 255 steps, so one input level is about 1.9 units.
double X(double input) { return kLeft + input * kSide / 255.0; }
// Turned upside down because SVG counts y from the top: output 255 gives 50, output 0 gives 530.
double Y(double output) { return kTop + kSide - output * kSide / 255.0; }

}  // namespace

std::string CurvePlotSvg(const CurvePlot& plot) {
    std::string svg = SvgStart(580, 600);
    svg += SvgText(290, 22, plot.title, "text-anchor=\"middle\" font-size=\"15\"");
    svg += SvgText(290, 40, plot.subtitle, "text-anchor=\"middle\" font-size=\"11\"");
    for (int v = 0; v <= 256; v += 64) {
        // The fifth grid step, 256, lies outside the table's range and is pulled back to 255, the
        // right and top edge.
        const int t = v > 255 ? 255 : v;
        svg += SvgLine(X(t), Y(0), X(t), Y(255), "stroke=\"#ddd\"");
        svg += SvgLine(X(0), Y(t), X(255), Y(t), "stroke=\"#ddd\"");
        svg += SvgText(X(t), Y(0) + 16, std::to_string(t), "text-anchor=\"middle\"");
        svg += SvgText(X(0) - 6, Y(t) + 4, std::to_string(t), "text-anchor=\"end\"");
    }
    svg += "<rect x=\"" + SvgNumber(kLeft) + "\" y=\"" + SvgNumber(kTop) + "\" width=\"" +
           SvgNumber(kSide) + "\" height=\"" + SvgNumber(kSide) +
           "\" fill=\"none\" stroke=\"#444\"/>\n";
    svg += SvgText(X(127.5), Y(0) + 34, "input", "text-anchor=\"middle\"");
    svg +=
        SvgText(18, Y(127.5), "output",
                "text-anchor=\"middle\" transform=\"rotate(-90 18 " + SvgNumber(Y(127.5)) + ")\"");
    // The diagonal is where output equals input, a reference for how far the curve departs from no
    // change.
    svg += SvgLine(X(0), Y(0), X(255), Y(255), "stroke=\"#999\" stroke-dasharray=\"6 4\"");

    // The levels, where the settings have them inside the input range.
    // Black's label to the right of its line, white's to the left.
    const struct {
        int value;
        const char* label;
        double dx;
        const char* anchor;
    } levels[] = {{plot.blackLevel, "black", 4, "start"}, {plot.whiteLevel, "white", -4, "end"}};
    for (const auto& level : levels) {
        if (!plot.showLevels) break;
        const int v = level.value;
        // A level outside the input range would fall outside the frame, so it is left out. White
        // at 255 is still drawn, on the right edge at x = 540, with its label ending at 536.
        if (v < 0 || v > 255) continue;
        svg += SvgLine(X(v), Y(0), X(v), Y(255), "stroke=\"#c33\" stroke-dasharray=\"3 3\"");
        svg += SvgText(X(v) + level.dx, Y(255) + 14,
                       std::string(level.label) + " " + std::to_string(v),
                       std::string("fill=\"#c33\" text-anchor=\"") + level.anchor + "\"");
    }

    std::string points;
    // One point for each of the 256 inputs, joined by straight lines; the space goes before each
    // point but the first.
    for (int i = 0; i < 256; ++i) {
        if (i) points += ' ';
        points += SvgNumber(X(i));
        points += ',';
        points += SvgNumber(Y(plot.table[i]));
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"" + points +
           "\"/>\n";
    // An empty list draws no circles, so no separate flag is needed.
    for (const KeyPoint& p : plot.points)
        svg += "<circle cx=\"" + SvgNumber(X(p.input)) + "\" cy=\"" + SvgNumber(Y(p.output)) +
               "\" r=\"4\" fill=\"white\" stroke=\"#1f5fbf\" stroke-width=\"2\"/>\n";
    svg += "</svg>\n";

    return svg;
}
