// gammahost's own loops over every frame: packing a planar frame for the
// module and taking its luma back (filter, preview), and counting luma
// (levels), each beside the plain loop it replaced: the luma taken back
// one byte at a time through the layout (whose byte stores kept it
// scalar), and one counts array. Before anything is timed, each loop must
// agree with its plain one on frames of odd and even sizes; otherwise the
// run aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/checked_main.h"

#include "host/analysis/luma_levels.h"
#include "host/media/planar_frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

PlanarLayout Layout(int width, int height) {
    PlanarLayout l;
    if (!PlanarLayoutFor("yuv420p", width, height, &l)) std::abort();
    return l;
}

Bytes Pattern(std::size_t size) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
    return b;
}

void PlainUnpack(const PlanarLayout& l, const std::uint8_t* packed, std::uint8_t* planar) {
    const std::size_t rowBytes = PackedRowBytes(l);
    for (int y = 0; y < l.height; ++y) {
        const std::uint8_t* in = packed + std::size_t(y) * rowBytes;
        std::uint8_t* luma = planar + std::size_t(y) * std::size_t(l.width);
        for (int x = 0; x < l.width; ++x) luma[x] = in[2 * x];
    }
}

void PlainCount(LumaHistogram& h, const std::uint8_t* luma, std::size_t samples) {
    for (std::size_t i = 0; i < samples; ++i) ++h.counts[luma[i]];
    h.total += samples;
}

void CheckLoopsAgree() {
    const int kSizes[][2] = {{1920, 1080}, {33, 7}, {1, 1}, {17, 2}};
    for (const auto& size : kSizes) {
        const PlanarLayout l = Layout(size[0], size[1]);
        const Bytes packed = Pattern(PackedRowBytes(l) * std::size_t(l.height));
        Bytes a = Pattern(l.frameBytes()), b = a;
        UnpackLuma(l, packed.data(), a.data());
        PlainUnpack(l, packed.data(), b.data());
        LumaHistogram fast, plain;
        fast.Add(packed.data(), packed.size());
        PlainCount(plain, packed.data(), packed.size());
        if (a != b || fast.counts != plain.counts || fast.total != plain.total) {
            std::fprintf(stderr, "a loop differs from its plain one at %dx%d\n", size[0], size[1]);
            std::abort();
        }
    }
}

struct Frames {
    PlanarLayout layout;
    Bytes planar, packed;
    explicit Frames(const benchmark::State& state)
        : layout(Layout(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))),
          planar(Pattern(layout.frameBytes())),
          packed(Pattern(PackedRowBytes(layout) * std::size_t(layout.height))) {}
};

// items/s: frames a second.
void CountFrames(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_PackFrame(benchmark::State& state) {
    Frames f(state);
    for (auto _ : state) {
        PackFrame(f.layout, f.planar.data(), f.packed.data());
        benchmark::ClobberMemory();
    }
    CountFrames(state);
}

template <void (*unpack)(const PlanarLayout&, const std::uint8_t*, std::uint8_t*)>
void BM_Unpack(benchmark::State& state) {
    Frames f(state);
    for (auto _ : state) {
        unpack(f.layout, f.packed.data(), f.planar.data());
        benchmark::ClobberMemory();
    }
    CountFrames(state);
}

// Footage-like luma: runs of alike values, where one counts array stalls.
template <bool plain>
void BM_Count(benchmark::State& state) {
    Frames f(state);
    Bytes luma(f.layout.lumaBytes());
    for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = static_cast<std::uint8_t>(i / 64);
    LumaHistogram h;
    for (auto _ : state) {
        if (plain)
            PlainCount(h, luma.data(), luma.size());
        else
            h.Add(luma.data(), luma.size());
        benchmark::DoNotOptimize(h);
    }
    CountFrames(state);
}

#define GF_SIZES ->Args({1920, 1080})->Args({3840, 2160})
BENCHMARK(BM_PackFrame) GF_SIZES;
BENCHMARK(BM_Unpack<UnpackLuma>)->Name("BM_UnpackLuma") GF_SIZES;
BENCHMARK(BM_Unpack<PlainUnpack>)->Name("BM_PlainUnpack") GF_SIZES;
BENCHMARK(BM_Count<false>)->Name("BM_CountLuma") GF_SIZES;
BENCHMARK(BM_Count<true>)->Name("BM_PlainCount") GF_SIZES;

}  // namespace

int main(int argc, char** argv) { return RunCheckedBenchmarks(argc, argv, CheckLoopsAgree); }
