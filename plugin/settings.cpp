#include "plugin/settings.h"

#include <limits>

constinit std::int32_t bUseStoredTable = 0;

std::int32_t GF_CDECL SetGamma(std::int32_t value) {
    Gamma = value;
    if (bUseStoredTable != 0) return 0;  // stored; takes effect when the switch goes off
    BuildGammaCurve();
    return 0;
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
    return SetGamma(Gamma);
}

std::int32_t GF_CDECL SetWhiteLevel(std::int32_t value) {
    if (value > BlackLevel)
        WhiteLevel = value;
    else
        WhiteLevel =
            BlackLevel == std::numeric_limits<std::int32_t>::max() ? BlackLevel : BlackLevel + 1;
    return SetGamma(Gamma);
}

std::int32_t GF_CDECL SetUseStoredTable(std::int32_t value) {
    bUseStoredTable = value;
    if (value == 0) return SetGamma(Gamma);
    LoadStoredGammaTable();
    return 0;
}

std::int32_t GF_CDECL RefreshGammaTable() { return SetUseStoredTable(bUseStoredTable); }
