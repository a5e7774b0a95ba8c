#include <cstddef>

#include "tone/gamma_table.h"

std::int32_t GF_CDECL ProcessFrame(const FrameInfo* frame) {
    if (frame->pImage == nullptr) return kFrameResult;

    const std::uint32_t groups = frame->nRowBytes / 4;
    const std::int32_t rows = frame->nRows;
    // Rows are stepped in integer arithmetic: after the last row the next
    // start may lie outside the frame, and such a pointer may not be formed.
    std::uintptr_t row = reinterpret_cast<std::uintptr_t>(frame->pImage->pPixels);
    const std::uintptr_t pitch =
        static_cast<std::uintptr_t>(static_cast<std::intptr_t>(frame->nPitch));

    for (std::int32_t r = 0; r < rows; ++r, row += pitch) {
        std::uint8_t* p = reinterpret_cast<std::uint8_t*>(row);
        for (std::uint32_t g = groups; g != 0; --g, p += 4) {
            p[0] = GammaTable[p[0]];
            p[2] = GammaTable[p[2]];
        }
    }
    return kFrameResult;
}
