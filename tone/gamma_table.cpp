#include "tone/gamma_table.h"

constinit std::uint8_t GammaTable[256] = {};
