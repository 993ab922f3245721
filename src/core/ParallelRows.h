#pragma once
// Splits a row range among threads. Only for loops whose rows are independent, so the result is
// identical to a single-threaded run whatever the thread count.
#include <algorithm>

#include "ThreadPool.h"

namespace qv {

// The thread count every parallel loop is given: the program's pool.
inline int HardwareThreads() {
    return ProgramThreads().Threads();
}

// Calls body(first, last) on consecutive row ranges covering [0, rows), on the program's pool.
// A range gets at least 16k pixels: fewer are not worth the hand-over.
template <class Body>
void ParallelRows(int rows, long long pixelsPerRow, int threads, Body&& body) {
    constexpr long long MinPixelsPerThread = 16384;
    const long long total = static_cast<long long>(rows) * std::max(1LL, pixelsPerRow);
    const int useful = static_cast<int>(std::min<long long>(threads, total / MinPixelsPerThread));
    const int n = std::max(1, std::min(useful, rows));
    if (n <= 1) {
        if (rows > 0) body(0, rows);
        return;
    }
    ProgramThreads().Run(n, [&](int i) {
        const int first = static_cast<int>(static_cast<long long>(rows) * i / n);
        const int last = static_cast<int>(static_cast<long long>(rows) * (i + 1) / n);
        body(first, last);
    });
}

// Rows 0 … rows - 1 through ParallelRows in about sixteen chunks: few thread starts, and after
// each chunk done(first, last) runs on the calling thread, in row order (progress texts). A chunk
// is started only while goOn() holds.
template <class Body, class Done, class GoOn>
void ChunkedRows(int rows, long long pixelsPerRow, int threads, Body&& body, Done&& done,
                 GoOn&& goOn) {
    const int chunk = std::max(1, std::min(rows, std::max(64, rows / 16)));
    for (int first = 0; first < rows && goOn(); first += chunk) {
        const int last = std::min(rows, first + chunk);
        ParallelRows(last - first, pixelsPerRow, threads, [&](int a, int b) {
            for (int y = first + a; y < first + b; ++y) body(y);
        });
        done(first, last - 1);
    }
}

} // namespace qv
