// How large a frame gammahost takes: its planar frames and the packed 4:2:2
// frame the module gets must fit in memory, on the 32-bit build too, and
// every size computed from them must fit an int.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/media/probe.h"

// The largest width or height of a frame, from a clip or given by --size.
constexpr int kMaxFrameSide = 16384;

// Throws HostError(kExitData) naming the clip, its frame size and why, for
// a clip whose frames are larger, or have no size.
void CheckFrameSize(const ClipInfo& clip, const std::string& input);

// A zeroed frame of packed 4:2:2; throws HostError naming the frame size
// and the bytes it needs when there is not enough memory.
std::vector<std::uint8_t> AllocateFrame(int width, int height);
