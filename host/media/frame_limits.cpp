/*
 * Guards frame memory in two steps. The size check refuses a clip with no frame size or a side
 * over the limit; the allocation gives a frame of two bytes a pixel. Both report trouble as a
 * HostError with kExitData.
 */
#include "host/media/frame_limits.h"

#include <new>

#include "host/system/host_error.h"

void CheckFrameSize(const ClipInfo& clip, const std::string& input) {
    const std::string size = std::to_string(clip.width) + "x" + std::to_string(clip.height);
    if (clip.width <= 0 || clip.height <= 0)
        throw HostError(kExitData,
                        input + ": its video stream states no frame size (" + size + ")");
    // Each side is held to the limit alone, so 16384x16384 passes. Its packed frame is 2 * 16384 *
    // 16384 = 536870912 bytes, which still fits an int.
    if (clip.width > kMaxFrameSide || clip.height > kMaxFrameSide) {
        // The bytes of one packed frame, computed wide.
        const unsigned long long bytes = 2ULL * (static_cast<unsigned long long>(clip.width) + 1) *
                                         static_cast<unsigned long long>(clip.height);
        throw HostError(kExitData, input + ": its frames are " + size + ", " +
                                       std::to_string(bytes) +
                                       " bytes each for the plug-in; "
                                       "gammahost takes frames up to " +
                                       std::to_string(kMaxFrameSide) + " pixels each way");
    }
}

std::vector<std::uint8_t> AllocateFrame(int width, int height) {
    // The width is widened before it is multiplied, so the product is not formed as an int.
    const std::size_t size = static_cast<std::size_t>(width) * 2 * static_cast<std::size_t>(height);
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        throw HostError(kExitData, "out of memory: a " + std::to_string(width) + "x" +
                                       std::to_string(height) + " frame needs " +
                                       std::to_string(size) + " bytes");
    }
}
