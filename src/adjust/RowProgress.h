#pragma once
// The percentage a worker shows in the status bar while it rewrites an image: computed after
// every row, shown whenever it is a multiple of 10 (a text equal to the one on screen is not sent
// again).
#include "PlaneProcess.h"

#include <atomic>
#include <cmath>
#include <string>

namespace qv {

class TRowProgress {
public:
    TRowProgress(int height, TProgressRule rule) : FHeight(height), FRule(rule) {}

    // After each row of [first, last]: its percentage into progress, and show("40%") when shown.
    template <class Show>
    void RowsDone(int first, int last, std::atomic<int>& progress, Show&& show) {
        for (int r = first; r <= last; ++r) {
            const int rows = FRule == TProgressRule::RowsDone ? r + 1 : r;
            const int percent =
                static_cast<int>(std::nearbyint(static_cast<double>(rows) / FHeight * 100));
            progress.store(percent);
            if (percent % 10 != 0 || percent == FLastShown) continue;
            FLastShown = percent;
            show(std::to_string(percent) + "%");
        }
    }

private:
    int FHeight;
    TProgressRule FRule;
    int FLastShown = -1;
};

} // namespace qv
