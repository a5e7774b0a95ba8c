#include "plugin/settings.h"

#include <limits>

#include "tone/gamma_table.h"

constinit std::int32_t Gamma = 1300;
constinit std::int32_t bUseStoredTable = 0;
constinit std::int32_t BlackLevel = 0;
constinit std::int32_t WhiteLevel = 255;

namespace {
constexpr std::int32_t kHandlerResult = 0;

// The step the level handlers and the switch end with: SetGamma with the
// current Gamma, which stores it again and rebuilds the curve unless the
// stored table is on.
std::int32_t ReapplyGamma() { return SetGamma(Gamma); }
}  // namespace

void BuildGammaCurve() {
    BuildCurveTable({.nGamma = Gamma, .nBlackLevel = BlackLevel, .nWhiteLevel = WhiteLevel},
                    GammaTable);
}

void LoadStoredGammaTable() { LoadStoredTable(GammaTable); }

std::int32_t GF_CDECL SetGamma(std::int32_t value) {
    Gamma = value;
    if (bUseStoredTable != 0)
        return kHandlerResult;  // stored; takes effect when the switch goes off
    BuildGammaCurve();
    return kHandlerResult;
}

// A level that would break the order yields to the other level, which never
// moves. The host can write any int32 into the other level, so the nearest
// value is taken saturated rather than by an overflowing - 1 or + 1.
std::int32_t GF_CDECL SetBlackLevel(std::int32_t value) {
    if (value < WhiteLevel)
        BlackLevel = value;
    else
        BlackLevel =
            WhiteLevel == std::numeric_limits<std::int32_t>::min() ? WhiteLevel : WhiteLevel - 1;
    return ReapplyGamma();
}

std::int32_t GF_CDECL SetWhiteLevel(std::int32_t value) {
    if (value > BlackLevel)
        WhiteLevel = value;
    else
        WhiteLevel =
            BlackLevel == std::numeric_limits<std::int32_t>::max() ? BlackLevel : BlackLevel + 1;
    return ReapplyGamma();
}

std::int32_t GF_CDECL SetUseStoredTable(std::int32_t value) {
    bUseStoredTable = value;
    if (value == 0) return ReapplyGamma();
    LoadStoredGammaTable();
    return kHandlerResult;
}

std::int32_t GF_CDECL RefreshGammaTable() { return SetUseStoredTable(bUseStoredTable); }
