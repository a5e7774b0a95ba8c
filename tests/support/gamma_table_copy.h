// GammaTable as a value, to compare whole tables.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "tone/gamma_table.h"

using TableCopy = std::array<std::uint8_t, 256>;

inline TableCopy CopyGammaTable() {
    TableCopy t;
    std::memcpy(t.data(), GammaTable, t.size());
    return t;
}
