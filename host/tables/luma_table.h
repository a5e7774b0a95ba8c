// The 256-entry table a module maps luma through: entry i is the output
// for input i. Every table gammahost shows, draws, writes or checks is one.
#pragma once

#include <array>
#include <cstdint>

using LumaTable = std::array<std::uint8_t, 256>;
