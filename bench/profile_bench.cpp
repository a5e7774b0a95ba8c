// Reading a 10 MB gamma.ini the way the stored-table loader does: 256
// lookups through the native GetPrivateProfileIntA, each opening the file
// afresh. Each shape puts the bulk somewhere else; every run first checks
// that the 256 values are the ones written.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/windows_api.h"

namespace {

constexpr std::size_t kBulk = 10 << 20;

// No i in 0..255 gives Stored(i) == i, since the difference 6 * i + 3 is odd and so no multiple of
// 256. A lookup that misses its key and returns the default i therefore fails the check; key 12
// stores 87.
int Stored(int i) { return (i * 7 + 3) & 0xFF; }

std::string Keys(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i)
        s += std::to_string(i) + "=" + std::to_string(Stored(i)) + "\r\n";
    return s;
}

// Stops at the first whole line that reaches kBulk, so the result may run past it by less than one
// line.
std::string Lines(const char* line) {
    std::string s;
    while (s.size() < kBulk) s += line;
    return s;
}

struct Shape {
    const char* name;
    std::string text;
    int keys;  // keys 0 to keys - 1 are in the file; the others read as the default
};

Shape MakeShape(int which) {
    switch (which) {
        case 0:
            return {"OtherSectionBefore",
                    "[Notes]\r\n" + Lines("note 12 = 1.3 gamma, 16 to 235 levels\r\n") +
                        "[Gamma]\r\n" + Keys(0, 256),
                    256};
        case 1:
            return {"LinesInsideBeforeKeys",
                    "[Gamma]\r\n" + Lines("; 12 = a comment line\r\n") + Keys(0, 256), 256};
        // Keys 200 to 255 are absent, so their lookups can fall back to the default only once the
        // comment lines after key 199 have been passed too.
        case 2:
            return {"LinesInsideAfterKeysSomeMissing",
                    "[Gamma]\r\n" + Keys(0, 200) + Lines("; 12 = a comment line\r\n"), 200};
        default:
            return {"OneLongLineBeforeKeys",
                    "[Gamma]\r\nx=" + std::string(kBulk, '1') + "\r\n" + Keys(0, 256), 256};
    }
}

void BM_LoadStoredTable(benchmark::State& state) {
    const Shape shape = MakeShape(static_cast<int>(state.range(0)));
    state.SetLabel(shape.name);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("gf-profile-bench-" + std::to_string(getpid()) + ".ini"))
                                 .string();
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // first load opens the file.
    std::ofstream(path, std::ios::binary) << shape.text;

    auto load = [&](int* table) {
        char key[16];
        for (int i = 0; i < 256; ++i) {
            std::snprintf(key, sizeof key, "%d", i);
            table[i] = static_cast<int>(GetPrivateProfileIntA("Gamma", key, i, path.c_str()));
        }
    };
    int table[256];
    load(table);
    for (int i = 0; i < 256; ++i) {
        // In the shape with 200 keys, key 199 must read 116 and key 200 its default, 200.
        const int want = i < shape.keys ? Stored(i) : i;
        if (table[i] != want) {
            std::fprintf(stderr, "%s: key %d read %d, not %d\n", shape.name, i, table[i], want);
            std::abort();
        }
    }
    for (auto _ : state) {
        load(table);
        benchmark::DoNotOptimize(table);
    }
    // One iteration makes 256 lookups but counts the text once, so the rate is per table load, not
    // per lookup.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape.text.size()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadStoredTable)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
