/*
 * Passes the geometry in the host's frame record to MapLuma, with the GammaTable that the setting
 * handlers rebuild.
 */
#include "plugin/frame_entry.h"

#include "tone/gamma_table.h"

std::int32_t GF_CDECL ProcessFrame(const FrameInfo* frame) {
    if (frame->pImage != nullptr)
        MapLuma(GammaTable, frame->pImage->pPixels, frame->nRowBytes, frame->nRows, frame->nPitch);
    return kFrameResult;
}
