// ProcessFrame beside memcpy of the same frame (the floor for touching
// every byte) and beside a plain per-byte loop that tests each position.
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "tone/gamma_table.h"

namespace {

struct Frame {
    int width, height;
    std::vector<std::uint8_t> pixels;
    FrameImage image;
    FrameInfo info;

    Frame(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 2) {
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 31);
        for (int i = 0; i < 256; ++i) GammaTable[i] = static_cast<std::uint8_t>(255 - i);
        image.pPixels = pixels.data();
        info = FrameInfo{};
        info.pImage = &image;
        info.nRowBytes = static_cast<std::uint32_t>(w * 2);
        info.nRows = h;
        info.nPitch = w * 2;
    }
};

void PlainLoop(const FrameInfo& info) {
    std::uint8_t* row = info.pImage->pPixels;
    for (std::int32_t r = 0; r < info.nRows; ++r, row += info.nPitch) {
        for (std::uint32_t x = 0; x < info.nRowBytes / 4 * 4; ++x) {
            if (x % 2 == 0) row[x] = GammaTable[row[x]];
        }
    }
}

void BM_ProcessFrame(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        ProcessFrame(&f.info);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.pixels.size()));
}

void BM_PlainLoop(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        PlainLoop(f.info);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.pixels.size()));
}

void BM_Memcpy(benchmark::State& state) {
    Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<std::uint8_t> out(f.pixels.size());
    for (auto _ : state) {
        std::memcpy(out.data(), f.pixels.data(), f.pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.pixels.size()));
}

#define GF_SIZES ->Args({720, 576})->Args({1920, 1080})
BENCHMARK(BM_ProcessFrame) GF_SIZES;
BENCHMARK(BM_PlainLoop) GF_SIZES;
BENCHMARK(BM_Memcpy) GF_SIZES;

}  // namespace

BENCHMARK_MAIN();
