#include <cstddef>

#include "tone/gamma_table.h"

void MapLuma(const LumaTable& table, std::uint8_t* pixels, std::uint32_t rowBytes,
             std::int32_t rows, std::int32_t pitch) {
    const std::uint32_t groups = rowBytes / 4;
    // Rows are stepped in integer arithmetic: after the last row the next
    // start may lie outside the frame, and such a pointer may not be formed.
    std::uintptr_t row = reinterpret_cast<std::uintptr_t>(pixels);
    const std::uintptr_t step = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(pitch));

    for (std::int32_t r = 0; r < rows; ++r, row += step) {
        std::uint8_t* p = reinterpret_cast<std::uint8_t*>(row);
        for (std::uint32_t g = groups; g != 0; --g, p += 4) {
            p[0] = table[p[0]];
            p[2] = table[p[2]];
        }
    }
}
