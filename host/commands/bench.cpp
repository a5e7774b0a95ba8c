// gammahost bench: the filter timed beside memcpy.
#include "host/commands/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/files/staged_write.h"
#include "host/media/frame_limits.h"

// Times ProcessFrame and a memcpy of the same bytes in turn, round by round, and reports the
// medians and their ratio.
void RunBench(PluginHost& host, const Options& options) {
    // Two bytes a pixel, as in packed 4:2:2: a width of 1920 gives rows of 3840 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(options.width) * 2;
    const std::size_t size = rowBytes * static_cast<std::size_t>(options.height);
    // A negative count means 200 rounds; 0 is raised to 1, since the median needs at least one
    // time.
    const std::int64_t frames =
        options.frames < 0 ? 200 : std::max<std::int64_t>(options.frames, 1);
    std::vector<std::uint8_t> frame = AllocateFrame(options.width, options.height);
    std::vector<std::uint8_t> copy = AllocateFrame(options.width, options.height);
    // The shifted term moves the pattern on every 512 bytes; i * 37 alone would repeat every 256.
    for (std::size_t i = 0; i < size; ++i) frame[i] = static_cast<std::uint8_t>(i * 37 + (i >> 9));

    using Clock = std::chrono::steady_clock;
    std::vector<double> filter, memcpyTimes;
    for (std::int64_t n = 0; n < frames; ++n) {
        auto t0 = Clock::now();
        // The frame is not refilled between rounds, so each call gets what the one before left in
        // it.
        host.ProcessFrame(frame.data(), static_cast<std::uint32_t>(rowBytes), options.height,
                          static_cast<std::int32_t>(rowBytes));
        auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), size);
        auto t2 = Clock::now();
        filter.push_back(std::chrono::duration<double>(t1 - t0).count());
        memcpyTimes.push_back(std::chrono::duration<double>(t2 - t1).count());
    }
    // Takes its own copy to sort. An even count averages the middle two: 1, 2, 4, 9 gives 3.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double f = median(filter), c = median(memcpyTimes);
    char line[512];
    // Times are in seconds: 4147200 bytes in 0.002 s print as 2.000 ms, 2073.6 MB/s and 500
    // frames/s.
    std::snprintf(line, sizeof line,
                  "frame %dx%d (%zu bytes), %lld frames\n"
                  "ProcessFrame median %.3f ms  %.1f MB/s  %.0f frames/s\n"
                  "memcpy       median %.3f ms  %.1f MB/s\n"
                  "ratio ProcessFrame / memcpy: %.2f\n",
                  options.width, options.height, size, static_cast<long long>(frames), f * 1e3,
                  size / f / 1e6, 1 / f, c * 1e3, size / c / 1e6, f / c);
    WriteText("", std::string(line));
}
