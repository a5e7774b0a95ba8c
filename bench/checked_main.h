// The main of a benchmark that checks its loops before it times them: the
// check aborts the run on a disagreement, before any timing starts.
#pragma once

#include <benchmark/benchmark.h>

inline int RunCheckedBenchmarks(int argc, char** argv, void (*check)()) {
    check();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
