// The settings the host changes through their handlers, and the handlers.
// Gamma, BlackLevel and WhiteLevel live with the curve that reads them
// (tone/curve_settings.h); the on/off switch is the descriptor's bEnabled.
#pragma once

#include <cstdint>

#include "tone/gamma_table.h"

extern std::int32_t bUseStoredTable;  // 0: table from the curve; else from gamma.ini

std::int32_t GF_CDECL SetGamma(std::int32_t value);
std::int32_t GF_CDECL SetBlackLevel(std::int32_t value);
std::int32_t GF_CDECL SetWhiteLevel(std::int32_t value);
std::int32_t GF_CDECL SetUseStoredTable(std::int32_t value);
std::int32_t GF_CDECL RefreshGammaTable();
