// The five settings the host reaches through the descriptor's rows, the
// change handlers that keep GammaTable in step with them and the refresh
// entry. The on/off switch's storage is the descriptor's bEnabled.
#pragma once

#include <cstdint>

#include "plugin/plugin_info.h"

extern std::int32_t Gamma;            // the gamma times 1000
extern std::int32_t bUseStoredTable;  // 0: table from the curve; else from gamma.ini
extern std::int32_t BlackLevel;       // the input level that maps to 0
extern std::int32_t WhiteLevel;       // the input level that maps to 255

std::int32_t GF_CDECL SetGamma(std::int32_t value);
std::int32_t GF_CDECL SetBlackLevel(std::int32_t value);
std::int32_t GF_CDECL SetWhiteLevel(std::int32_t value);
std::int32_t GF_CDECL SetUseStoredTable(std::int32_t value);
std::int32_t GF_CDECL RefreshGammaTable();

// GammaTable from the curve of Gamma, BlackLevel and WhiteLevel as they
// stand.
void BuildGammaCurve();

// GammaTable from gamma.ini in the current directory, read anew.
void LoadStoredGammaTable();
