// The levels plot: a clip's luma histogram before and after a table.
#pragma once

#include <string>

#include "host/analysis/luma_levels.h"
#include "host/tables/luma_table.h"

// The SVG: the histogram of `source` as it is (an outline) and, with a
// table, where the table sends its samples (filled bars); settings names
// what made the table.
std::string HistogramPlot(const std::string& source, const LumaHistogram& before,
                          const LumaTable* table, const std::string& settings);
