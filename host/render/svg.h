// The pieces of SVG that gammahost's plots are drawn with.
#pragma once

#include <string>

// A coordinate with one decimal.
std::string SvgNumber(double v);
// Text safe inside an element.
std::string SvgEscape(const std::string& s);
std::string SvgLine(double x1, double y1, double x2, double y2, const std::string& style);
std::string SvgText(double x, double y, const std::string& text, const std::string& style);
// The opening tag of a white picture of this size; "</svg>\n" closes it.
std::string SvgStart(int width, int height);
