// Floating-point states a host may leave when it calls in, and curve
// settings that broke a plain implementation under them (wrong tables, or a
// trap on Gamma 0 and on equal levels).
#pragma once

#include <cstdint>
#include <ostream>

#include "tests/support/fp_state.h"

struct HostState {
    const char* name;
    FpState state;
};

inline void PrintTo(const HostState& h, std::ostream* os) { *os << h.name; }

inline constexpr HostState kHostStates[] = {
    {"Default", kDefaultFpState},
    {"X87Precision24", {0x007F, 0, 0x1F80}},
    {"X87Precision53", {0x027F, 0, 0x1F80}},
    {"TowardZero", {0x0F7F, 0, 0x7F80}},
    {"Upward", {0x0B7F, 0, 0x5F80}},
    {"Downward", {0x077F, 0, 0x3F80}},
    {"DivideByZeroUnmasked", {0x037B, 0, 0x1D80}},
    {"InvalidUnmasked", {0x037E, 0, 0x1F00}},
    {"AllUnmasked", {0x0340, 0, 0x0000}},
    {"FlushToZero", {0x037F, 0, 0x9FC0}},
    {"FlagsRaised", {0x037F, 0x003F, 0x1FBF}},
};

struct CurveSettings {
    std::int32_t gamma, black, white;
};

// Initial settings; the linear identity that rounding breaks; Gamma 0
// (infinite exponent); equal levels (0/0 and x/0); reversed levels.
inline constexpr CurveSettings kHostileCurveSettings[] = {
    {1300, 0, 255},   {1000, 0, 255},   {0, 0, 255},
    {1300, 100, 100}, {1000, 200, 100}, {2200, 16, 235},
};
