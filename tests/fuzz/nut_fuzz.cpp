// The NUT reader over arbitrary bytes, handed out in pieces of arbitrary
// sizes as a pipe would: it ends or throws HostError, never reads past the
// input or hangs, and what it hands on is exactly the input's bytes in
// order, each frame inside its unit and of the size asked for.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/media/nut_reader.h"
#include "host/system/host_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the frame size, the second the pipe's pieces.
    const std::size_t frameBytes = std::size_t(data[0]) + 1;
    const std::size_t piece = std::size_t(data[1]) + 1;
    const std::uint8_t* stream = data + 2;
    const std::size_t length = size - 2;
    std::size_t at = 0;
    NutReader reader(
        [&](std::uint8_t* buffer, std::size_t n) {
            std::size_t done = 0;
            while (done < n && at < length) {  // a full read made of short ones
                const std::size_t k = std::min({n - done, piece, length - at});
                std::copy_n(stream + at, k, buffer + done);
                at += k;
                done += k;
            }
            return done;
        },
        frameBytes);
    StreamUnit unit;
    std::size_t sent = 0;
    try {
        for (bool more = true; more;) {
            more = reader.Next(unit);
            if (unit.size > unit.bytes.size() || sent + unit.size > length ||
                !std::equal(unit.bytes.begin(), unit.bytes.begin() + std::ptrdiff_t(unit.size),
                            stream + sent))
                std::abort();
            if (more && (!unit.hasFrame || unit.frame + frameBytes != unit.size)) std::abort();
            sent += unit.size;
        }
        if (sent != length) std::abort();
    } catch (const HostError&) {
    }
    return 0;
}
