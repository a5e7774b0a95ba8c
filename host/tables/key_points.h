// Tables drawn through key points, as an image editor's curve tool does.
#pragma once

#include <string>
#include <vector>

#include "host/tables/luma_table.h"

struct KeyPoint {
    int input, output;
    bool operator==(const KeyPoint&) const = default;
};

enum class Interpolation { kPchip, kNatural, kLinear };

// "pchip", "natural" or "linear"; false for anything else.
bool ParseInterpolation(const std::string& name, Interpolation* interpolation);
const char* InterpolationName(Interpolation interpolation);

// "0/0 64/80 255/255" or "0/0,64/80,255/255": X/Y pairs of whole numbers
// separated by spaces, tabs or commas.
// Returns the reason it cannot use the text ("" when it can); the points
// are then checked as well.
std::string ParseKeyPoints(const std::string& text, std::vector<KeyPoint>* points);

// Why these points make no table, or "" when they do: at least two, every
// value 0..255, inputs strictly increasing.
std::string CheckKeyPoints(const std::vector<KeyPoint>& points);

// The 256 outputs of the curve through checked points: the end values held
// outside them, each value rounded half away from zero and clipped to 0..255.
LumaTable KeyPointTable(const std::vector<KeyPoint>& points, Interpolation interpolation);
