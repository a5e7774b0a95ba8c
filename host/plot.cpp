/*
 * Draws the current mapping as an SVG graph of output against input and writes it to the chosen
 * output. RunPlot first settles where the table comes from: key points on the command line, the
 * module's stored table, or its settings. That choice decides the subtitle and whether level lines
 * or key point circles appear. The picture is built in one string, back to front, since SVG paints
 * later elements over earlier ones. The output is opened only when the string is complete.
 */
#include <string>

#include "host/apply_settings.h"
#include "host/commands.h"
#include "host/output_file.h"
#include "host/svg.h"
#include "host/table_source.h"

namespace {

constexpr double kLeft = 60, kTop = 50, kSide = 480;

// Maps 0..255 to 60..540 across the picture, so the middle, 127.5, lies at 300.
double X(double input) { return kLeft + input * kSide / 255.0; }
// SVG's y grows downwards, so the output is subtracted: 0 lies at 530, the bottom edge, and 255 at
// 50, the top.
double Y(double output) { return kTop + kSide - output * kSide / 255.0; }

}  // namespace

void RunPlot(PluginHost& host, const Options& options) {
    const bool drawn = DrawsKeyPoints(options);
    // A stored table owes nothing to the gamma and the levels.
    const int switchRow = host.FindRow("bUseStoredTable");
    // Key points win over the stored table, and a module without this row counts as having the
    // switch off.
    const bool stored = !drawn && switchRow >= 0 && host.Value(switchRow) != 0;
    const Mapping m = CommandMapping(host, options);
    std::string svg = SvgStart(580, 600);
    svg += SvgText(
        290, 22,
        std::string(host.info().pszFilterName ? host.info().pszFilterName : "") + " mapping",
        "text-anchor=\"middle\" font-size=\"15\"");
    svg += SvgText(290, 40,
                   drawn    ? "key points " + DescribeKeyPoints(options)
                   : stored ? std::string("the stored table, from gamma.ini")
                            : DescribeSettings(host),
                   "text-anchor=\"middle\" font-size=\"11\"");
    // Steps through 0, 64, 128, 192 and 256; the last is drawn as 255, so the grid ends on the
    // frame's edge.
    for (int v = 0; v <= 256; v += 64) {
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
    svg += SvgLine(X(0), Y(0), X(255), Y(255), "stroke=\"#999\" stroke-dasharray=\"6 4\"");

    // The levels, where the settings have them inside the input range.
    // Black's label to the right of its line, white's to the left.
    const struct {
        const char* key;
        const char* label;
        double dx;
        const char* anchor;
    } levels[] = {{"BlackLevel", "black", 4, "start"}, {"WhiteLevel", "white", -4, "end"}};
    for (const auto& level : levels) {
        if (drawn || stored) break;  // the settings play no part
        const int r = host.FindRow(level.key);
        // A module without a row of this name simply gets no line for it.
        if (r < 0) continue;
        const std::int32_t v = host.Value(r);
        if (v < 0 || v > 255) continue;
        // A black level of 16 gives a line at x = 60 + 16 * 480 / 255 = 90.1, with its label
        // starting 4 further right.
        svg += SvgLine(X(v), Y(0), X(v), Y(255), "stroke=\"#c33\" stroke-dasharray=\"3 3\"");
        svg += SvgText(X(v) + level.dx, Y(255) + 14,
                       std::string(level.label) + " " + std::to_string(v),
                       std::string("fill=\"#c33\" text-anchor=\"") + level.anchor + "\"");
    }

    std::string points;
    for (int i = 0; i < 256; ++i) {
        if (i) points += ' ';
        points += SvgNumber(X(i));
        points += ',';
        points += SvgNumber(Y(m[i]));
    }
    svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" points=\"" + points +
           "\"/>\n";
    if (drawn) {
        // Circles come after the curve so that their white fill covers the line beneath them.
        for (const KeyPoint& p : OptionKeyPoints(options))
            svg += "<circle cx=\"" + SvgNumber(X(p.input)) + "\" cy=\"" + SvgNumber(Y(p.output)) +
                   "\" r=\"4\" fill=\"white\" stroke=\"#1f5fbf\" stroke-width=\"2\"/>\n";
    }
    svg += "</svg>\n";

    WriteText(options.output, svg);
}
