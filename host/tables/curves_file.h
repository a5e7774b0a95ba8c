// Curves files as image editors save them: big-endian 16-bit words, the
// version and the number of curves, then each curve as its number of
// points and (output, input) pairs. The first curve is the composite one.
#pragma once

#include <string>
#include <vector>

#include "host/tables/key_points.h"

// The points of the composite curve, or the reason the bytes give no usable
// composite curve ("" on success); the colour curves after it are not read.
std::string ParseCurvesFile(const std::string& bytes, std::vector<KeyPoint>* points);

// Reads and parses FILE; throws HostError(kExitData) naming the file.
std::vector<KeyPoint> ReadCurvesFile(const std::string& path);
