/*
 * Defines the curve's starting settings, an exponent of 1/1.3 across inputs 0 to 255.
 */
#include "tone/curve_settings.h"

constinit std::int32_t Gamma = 1300;
constinit std::int32_t BlackLevel = 0;
constinit std::int32_t WhiteLevel = 255;
