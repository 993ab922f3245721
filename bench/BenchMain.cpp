// The main of every benchmark program: the memory set-up of the workbench itself, then Google
// Benchmark.
#include "core/PageBuffer.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qv::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
