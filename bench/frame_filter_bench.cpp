// The frame kernel beside memcpy of the same frame (the floor for touching
// every byte), beside the loop the frame entry held before the kernel was
// split out of it, and beside a plain per-byte loop that tests each
// position. Before anything is timed, all three loops must give the
// kernel's frames byte for byte; otherwise the run aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/checked_main.h"

#include "tone/gamma_table.h"

namespace {

struct Geometry {
    std::uint32_t rowBytes;
    std::int32_t rows;
    std::int32_t pitch;
};

// A frame inside a buffer with room around it, so that any geometry below
// (negative pitch, bytes between rows) stays inside the allocation.
struct Frame {
    Geometry g;
    std::vector<std::uint8_t> buffer;
    std::uint8_t* first;

    explicit Frame(Geometry geometry) : g(geometry) {
        const std::int64_t span = std::int64_t{g.rows - 1} * g.pitch;
        const std::int64_t low = span < 0 ? span : 0;
        const std::int64_t high = (span > 0 ? span : 0) + g.rowBytes;
        buffer.resize(static_cast<std::size_t>(high - low));
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = static_cast<std::uint8_t>(i * 31 + (i >> 11));
        first = buffer.data() - low;
    }
};

void FillTable(LumaTable& table) {
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
}

// The frame entry's loop as it stood before the kernel took it over.
void ReferenceLoop(const LumaTable& table, std::uint8_t* pixels, std::uint32_t rowBytes,
                   std::int32_t rows, std::int32_t pitch) {
    const std::uint32_t groups = rowBytes / 4;
    std::uintptr_t row = reinterpret_cast<std::uintptr_t>(pixels);
    const std::uintptr_t step = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(pitch));
    for (std::int32_t r = 0; r < rows; ++r, row += step) {
        std::uint8_t* p = reinterpret_cast<std::uint8_t*>(row);
        for (std::uint32_t g = groups; g != 0; --g, p += 4) {
            p[0] = table[p[0]];
            p[2] = table[p[2]];
        }
    }
}

void PlainLoop(const LumaTable& table, std::uint8_t* pixels, std::uint32_t rowBytes,
               std::int32_t rows, std::int32_t pitch) {
    std::uint8_t* row = pixels;
    for (std::int32_t r = 0; r < rows; ++r, row += pitch) {
        for (std::uint32_t x = 0; x < rowBytes / 4 * 4; ++x) {
            if (x % 2 == 0) row[x] = table[row[x]];
        }
    }
}

using Loop = void (*)(const LumaTable&, std::uint8_t*, std::uint32_t, std::int32_t, std::int32_t);

std::vector<std::uint8_t> Run(Loop loop, Geometry g) {
    LumaTable table;
    FillTable(table);
    Frame f(g);
    loop(table, f.first, g.rowBytes, g.rows, g.pitch);
    return f.buffer;
}

void CheckLoopsAgree() {
    const Geometry kChecked[] = {
        {1440, 576, 1440}, {3840, 1080, 3840}, {10, 3, 16}, {12, 4, -20}, {3, 2, 4}, {8, 0, 8},
    };
    const struct {
        const char* name;
        Loop loop;
    } kOthers[] = {{"reference loop", ReferenceLoop}, {"plain loop", PlainLoop}};
    for (const Geometry& g : kChecked) {
        const std::vector<std::uint8_t> want = Run(MapLuma, g);
        for (const auto& other : kOthers) {
            if (Run(other.loop, g) != want) {
                std::fprintf(stderr,
                             "the %s differs from the kernel at %u bytes x %d rows, pitch %d\n",
                             other.name, g.rowBytes, g.rows, g.pitch);
                std::abort();
            }
        }
    }
}

template <Loop loop>
void BM_Loop(benchmark::State& state) {
    const Geometry g{static_cast<std::uint32_t>(state.range(0) * 2),
                     static_cast<std::int32_t>(state.range(1)),
                     static_cast<std::int32_t>(state.range(0) * 2)};
    LumaTable table;
    FillTable(table);
    Frame f(g);
    for (auto _ : state) {
        loop(table, f.first, g.rowBytes, g.rows, g.pitch);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(f.buffer.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0) * 2 * state.range(1));
    std::vector<std::uint8_t> in(size, 0x5A), out(size);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(size));
}

#define GF_SIZES ->Args({720, 576})->Args({1920, 1080})
BENCHMARK(BM_Loop<MapLuma>)->Name("BM_MapLuma") GF_SIZES;
BENCHMARK(BM_Loop<ReferenceLoop>)->Name("BM_ReferenceLoop") GF_SIZES;
BENCHMARK(BM_Loop<PlainLoop>)->Name("BM_PlainLoop") GF_SIZES;
BENCHMARK(BM_Memcpy) GF_SIZES;

}  // namespace

int main(int argc, char** argv) { return RunCheckedBenchmarks(argc, argv, CheckLoopsAgree); }
