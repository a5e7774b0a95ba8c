/*
 * Builds the SVG text that the plots are put together from. Each function returns a piece for the
 * caller to append: SvgStart opens the document, and the caller must add the closing tag.
 * Coordinates go through SvgNumber and visible text through SvgEscape, while style strings are
 * inserted as given and must already be valid attributes.
 */
#include "host/render/svg.h"

#include <cstdio>

#include "host/system/console.h"

std::string SvgNumber(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string SvgEscape(const std::string& s) {
    std::string out;
    // XML holds no control characters but the newline and the tab.
    for (char c : Printable(s)) {
        // Going character by character means the ampersand of an entity just added is not escaped
        // again. Quotes pass unchanged, so the result suits element text but not attribute values.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string SvgLine(double x1, double y1, double x2, double y2, const std::string& style) {
    return "<line x1=\"" + SvgNumber(x1) + "\" y1=\"" + SvgNumber(y1) + "\" x2=\"" + SvgNumber(x2) +
           "\" y2=\"" + SvgNumber(y2) + "\" " + style + "/>\n";
}

std::string SvgText(double x, double y, const std::string& text, const std::string& style) {
    return "<text x=\"" + SvgNumber(x) + "\" y=\"" + SvgNumber(y) + "\" " + style + ">" +
           SvgEscape(text) + "</text>\n";
}

std::string SvgStart(int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // The viewBox equals the size, so one unit is one pixel at the natural size. The white
    // rectangle comes first and lies behind everything added later.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
           "\" viewBox=\"0 0 " + w + " " + h +
           "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"" + w + "\" height=\"" +
           h + "\" fill=\"white\"/>\n";
}
