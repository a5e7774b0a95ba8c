// Luma tone mapping: the lookup table, the two ways of filling it and the
// frame filter that applies it.
#pragma once

#include <cstdint>

#include "plugin/plugin_info.h"
#include "tone/curve_settings.h"

// Input sample value -> output value. All 0 until the first build or load.
extern std::uint8_t GammaTable[256];

// Maps bytes 0 and 2 of every whole four-byte group of every row through
// GammaTable, in place. Returns 1000.
std::int32_t GF_CDECL ProcessFrame(const FrameInfo* frame);

// Rebuilds all 256 entries from Gamma, BlackLevel and WhiteLevel.
void BuildGammaCurve();

// Fills all 256 entries from section "Gamma" of "gamma.ini" in the current
// directory: entry i from key "i", its low 8 bits, i where the file, the
// section or the key is missing.
void LoadStoredGammaTable();
