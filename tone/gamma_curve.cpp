#include <cmath>

#include "tone/fp_environment.h"
#include "tone/gamma_table.h"

namespace {

// One entry of the curve. Every step is a double operation rounded to
// nearest; the product is rounded to double before it is truncated, which
// is what makes Gamma 1000 between 0 and 255 the identity.
std::uint8_t CurveEntry(double t, double exponent) {
    if (!(t > 0.0)) return 0;  // at or below black, or 0/0 at equal levels
    if (t >= 1.0) return 255;
    const double product = std::pow(t, exponent) * 255.0;
    // Only a negative Gamma takes pow above 1; its product may even be
    // infinite, and converting that to an integer is undefined.
    if (product >= 255.0) return 255;
    return static_cast<std::uint8_t>(static_cast<int>(product));
}

}  // namespace

void BuildCurveTable(const CurveParams& curve, LumaTable& table) {
    FpEnvironment caller;
    EnterDefaultFpEnvironment(&caller);

    // Differences in 64 bits: a host may write any int32 into the levels,
    // and their 32-bit difference can overflow.
    const std::int64_t black = curve.nBlackLevel;
    const double range = static_cast<double>(std::int64_t{curve.nWhiteLevel} - black);
    // Two divisions in this order, not 1000 / Gamma: the results differ in
    // the last place, and the table follows the exact sequence.
    const double exponent = 1.0 / (static_cast<double>(curve.nGamma) / 1000.0);

    for (int i = 0; i < 256; ++i) {
        const double t = static_cast<double>(std::int64_t{i} - black) / range;
        table[i] = CurveEntry(t, exponent);
    }

    RestoreFpEnvironment(&caller);
}
