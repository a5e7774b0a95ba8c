// The three settings the gamma curve reads. The plug-in's handlers own and
// change them; they live here so that the curve can read them without the
// tone code depending on the plug-in.
#pragma once

#include <cstdint>

extern std::int32_t Gamma;       // the gamma times 1000
extern std::int32_t BlackLevel;  // the input level that maps to 0
extern std::int32_t WhiteLevel;  // the input level that maps to 255
