// Luma tone mapping: the lookup table, the two ways of filling a table and
// the frame kernel that applies one. Each routine takes the table and the
// values it works from as arguments; which table and which settings is the
// plug-in's choice.
#pragma once

#include <cstdint>

// Input sample value -> output value.
using LumaTable = std::uint8_t[256];

// The table the plug-in filters frames through. All 0 until the first
// build or load.
extern LumaTable GammaTable;

// The three values a curve is built from.
struct CurveParams {
    std::int32_t nGamma;       // the gamma times 1000
    std::int32_t nBlackLevel;  // the input level that maps to 0
    std::int32_t nWhiteLevel;  // the input level that maps to 255
};

// Rebuilds all 256 entries of the table, in increasing order, from the
// curve's parameters, taken as they are (any int32, levels in any order).
void BuildCurveTable(const CurveParams& curve, LumaTable& table);

// Fills all 256 entries of the table, in increasing order, from section
// "Gamma" of "gamma.ini" in the current directory: entry i from key "i",
// its low 8 bits, i where the file, the section or the key is missing.
void LoadStoredTable(LumaTable& table);

// Maps bytes 0 and 2 of every whole four-byte group of `rows` rows through
// the table, in place. Row r + 1 starts `pitch` bytes after row r; 0 or
// fewer rows, or fewer than 4 row bytes, touch nothing. Bytes 1 and 3 of a
// group, and bytes past the last whole group, are neither read nor written.
void MapLuma(const LumaTable& table, std::uint8_t* pixels, std::uint32_t rowBytes,
             std::int32_t rows, std::int32_t pitch);
