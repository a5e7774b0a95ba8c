// Key points as text and curves files: a reason or usable points, never a
// crash. Tables through accepted points hit every point exactly, hold the
// end values outside them, and under pchip and linear stay monotone
// between neighbouring points, never beyond their outputs.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/tables/curves_file.h"
#include "host/tables/key_points.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckTable(const std::vector<KeyPoint>& points, Interpolation interpolation) {
    const auto table = KeyPointTable(points, interpolation);
    for (const KeyPoint& p : points) Check(table[p.input] == p.output);
    for (int x = 0; x < points.front().input; ++x) Check(table[x] == points.front().output);
    for (int x = points.back().input; x < 256; ++x) Check(table[x] == points.back().output);
    if (interpolation == Interpolation::kNatural) return;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const KeyPoint a = points[k], b = points[k + 1];
        const int low = std::min(a.output, b.output), high = std::max(a.output, b.output);
        const int direction = b.output > a.output ? 1 : b.output < a.output ? -1 : 0;
        for (int x = a.input; x < b.input; ++x) {
            Check(table[x] >= low && table[x] <= high);
            Check((table[x + 1] - table[x]) * direction >= 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<KeyPoint> points;
    const std::string error =
        data[0] & 1 ? ParseCurvesFile(rest, &points) : ParseKeyPoints(rest, &points);
    if (!error.empty()) return 0;
    Check(CheckKeyPoints(points).empty());
    for (Interpolation i : {Interpolation::kPchip, Interpolation::kNatural, Interpolation::kLinear})
        CheckTable(points, i);
    return 0;
}
