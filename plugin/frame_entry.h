// The frame entry the descriptor hands the host.
#pragma once

#include <cstdint>

#include "plugin/plugin_info.h"

// Filters the frame that the record locates through GammaTable, in place.
// A null pImage means nothing to do. Returns kFrameResult in every case.
std::int32_t GF_CDECL ProcessFrame(const FrameInfo* frame);
