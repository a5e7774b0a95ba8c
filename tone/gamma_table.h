// Luma tone mapping: the lookup table, the two ways of filling it and the
// frame filter that applies it.
#pragma once

#include <cstdint>

#include "tone/curve_settings.h"

// Every entry point is cdecl, the platform's C convention, so the caller
// pops the arguments and a host passing one the function ignores stays
// balanced. On x86-64 there is only one convention.
#if defined(_WIN32) && !defined(_WIN64)
#define GF_CDECL __cdecl
#else
#define GF_CDECL
#endif

// Input sample value -> output value. All 0 until the first build or load.
extern std::uint8_t GammaTable[256];

// The host's image record; the filter reads only its first field.
struct FrameImage {
    std::uint8_t* pPixels;  // first byte of the first row
};

// The host's per-frame record. Only the four named fields are read; the
// rest belongs to the host and keeps its place.
struct FrameInfo {
    std::uint32_t nHost00;
    FrameImage* pImage;  // 0x04: null means nothing to do
    std::uint32_t nHost08[9];
    std::uint32_t nRowBytes;  // 0x2C: processed in whole four-byte groups
    std::uint32_t nHost30[2];
    std::int32_t nRows;  // 0x38: 0 or negative means no row
    std::uint32_t nHost3C[11];
    std::int32_t nPitch;  // 0x68: from one row's start to the next
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(FrameImage) == 4);
static_assert(offsetof(FrameInfo, pImage) == 0x04);
static_assert(offsetof(FrameInfo, nRowBytes) == 0x2C);
static_assert(offsetof(FrameInfo, nRows) == 0x38);
static_assert(offsetof(FrameInfo, nPitch) == 0x68);
static_assert(sizeof(FrameInfo) == 0x6C);
#endif

// Maps bytes 0 and 2 of every whole four-byte group of every row through
// GammaTable, in place. Returns 1000.
std::int32_t GF_CDECL ProcessFrame(const FrameInfo* frame);

// Rebuilds all 256 entries from Gamma, BlackLevel and WhiteLevel.
void BuildGammaCurve();

// Fills all 256 entries from section "Gamma" of "gamma.ini" in the current
// directory: entry i from key "i", its low 8 bits, i where the file, the
// section or the key is missing.
void LoadStoredGammaTable();
