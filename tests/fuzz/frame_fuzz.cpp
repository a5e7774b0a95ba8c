// The frame kernel over arbitrary small geometries and tables, in a buffer
// exactly as large as the rows it is given: exactly the luma bytes of whole
// groups change, each to its table entry, in the kernel's order; nothing
// else is touched. A record without an image changes nothing.
#include <cstdint>
#include <cstring>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "plugin/frame_entry.h"
#include "tone/gamma_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::uint32_t rowBytes = in.ConsumeIntegralInRange<std::uint32_t>(0, 41);
    const std::int32_t rows = in.ConsumeIntegralInRange<std::int32_t>(-3, 7);
    const std::int32_t pitch = in.ConsumeIntegralInRange<std::int32_t>(-64, 64);
    const bool noImage = in.ConsumeBool();
    LumaTable table;
    for (auto& entry : table) entry = in.ConsumeIntegral<std::uint8_t>();

    // The rows' extent relative to the first row's start.
    std::int64_t low = 0, high = 0;
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t start = r * pitch;
        if (start < low) low = start;
        if (start + rowBytes > high) high = start + rowBytes;
    }
    const std::size_t span = static_cast<std::size_t>(high - low);
    // Its own allocation, so that the sanitizer sees a step outside it.
    std::vector<std::uint8_t> frame(span == 0 ? 1 : span);
    for (auto& byte : frame) byte = in.ConsumeIntegral<std::uint8_t>();
    std::vector<std::uint8_t> want = frame;
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::int64_t start = r * pitch - low;
        for (std::uint32_t k = 0; k + 4 <= rowBytes; k += 4) {
            auto& l0 = want[static_cast<std::size_t>(start + k)];
            l0 = table[l0];
            auto& l2 = want[static_cast<std::size_t>(start + k + 2)];
            l2 = table[l2];
        }
    }

    if (noImage) {
        want = frame;
        FrameInfo info{};
        info.nRowBytes = rowBytes;
        info.nRows = rows;
        info.nPitch = pitch;
        if (ProcessFrame(&info) != 1000) __builtin_trap();
    } else {
        MapLuma(table, frame.data() - low, rowBytes, rows, pitch);
    }
    if (frame != want) __builtin_trap();
    return 0;
}
