// The plot of a table: output against input, with the levels that shaped
// it and the key points it was drawn through.
#pragma once

#include <string>
#include <vector>

#include "host/tables/key_points.h"
#include "host/tables/luma_table.h"

struct CurvePlot {
    std::string title;     // "Gamma Filter mapping"
    std::string subtitle;  // what made the table
    LumaTable table{};
    // Marked where they lie in 0..255; absent when the table owes them
    // nothing.
    bool showLevels = false;
    int blackLevel = 0, whiteLevel = 255;
    std::vector<KeyPoint> points;  // circled on the curve
};

std::string CurvePlotSvg(const CurvePlot& plot);
