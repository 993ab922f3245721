#pragma once
// Comparator networks built at compile time, for the median filter's vector kernels.
//
// A network sorts by Batcher's odd-even merge, then is pruned to the ranks its caller needs:
// working back from the wires that hold them, a comparator whose outputs nobody reads is dropped
// and one of whose outputs only one is read keeps only its min or its max. What remains computes
// exactly those order statistics, with min and max only, so it is exact for any totally ordered
// keys and can run on many windows at once, one per vector lane.
//
// The median plan of an n x n window works on columns sorted top to bottom. A run of width w is
// the sorted union of w neighbouring columns; runs are made by merging two narrower runs, and
// every run is made once per column position and shared by all the windows that contain it.
// The median of the window at column x is then selected from the column at x and the run of the
// n - 1 columns after it (the rank of a union of two sorted lists needs no merge; see
// MedianKernels.inl).
#include <array>
#include <cstdint>
#include <vector>

namespace qv::network {

constexpr int MaxWires = 128;
constexpr int MaxComparators = 1024;

// Which of a comparator's two results are used.
enum class TKeep : std::uint8_t { Both, Low, High };

// Afterwards the smaller value is on wire Low, the larger on wire High.
struct TComparator {
    std::uint8_t Low = 0;
    std::uint8_t High = 0;
    TKeep Keep = TKeep::Both;
};

using TWireSet = std::array<bool, MaxWires>;

struct TNetwork {
    int Wires = 0;
    int Count = 0;
    std::array<TComparator, MaxComparators> Ops{};
    TWireSet Reads{};                              // input wires whose values the network uses
    TWireSet Ranks{};                              // the ranks it delivers
    std::array<std::uint8_t, MaxWires> RankWire{}; // the wire holding each rank afterwards
};

// Comparators appended as they are made; wires listed in the order of their values.
using TOps = std::vector<TComparator>;
using TWires = std::vector<int>;

constexpr TWires Every(const TWires& w, int from) {
    TWires out;
    for (std::size_t i = static_cast<std::size_t>(from); i < w.size(); i += 2)
        out.push_back(w[i]);
    return out;
}

// Batcher's odd-even merge of two sorted lists of any lengths: merge the even-indexed and the
// odd-indexed elements separately, then one row of comparators between neighbours.
constexpr TWires Merge(TOps& ops, const TWires& a, const TWires& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.size() == 1 && b.size() == 1) {
        ops.push_back({static_cast<std::uint8_t>(a[0]), static_cast<std::uint8_t>(b[0])});
        return {a[0], b[0]};
    }
    const TWires even = Merge(ops, Every(a, 0), Every(b, 0));
    const TWires odd = Merge(ops, Every(a, 1), Every(b, 1));
    TWires out{even[0]};
    for (std::size_t i = 0; i < odd.size() || i + 1 < even.size(); ++i) {
        if (i < odd.size() && i + 1 < even.size()) {
            ops.push_back(
                {static_cast<std::uint8_t>(odd[i]), static_cast<std::uint8_t>(even[i + 1])});
            out.push_back(odd[i]);
            out.push_back(even[i + 1]);
        } else {
            out.push_back(i < odd.size() ? odd[i] : even[i + 1]);
        }
    }
    return out;
}

constexpr TWires Sort(TOps& ops, const TWires& w) {
    if (w.size() <= 1) return w;
    const auto half = static_cast<std::ptrdiff_t>(w.size() / 2);
    return Merge(ops, Sort(ops, TWires(w.begin(), w.begin() + half)),
                 Sort(ops, TWires(w.begin() + half, w.end())));
}

// The comparators that the given ranks depend on, found from the last comparator back.
constexpr TNetwork Prune(int wires, const TOps& ops, const TWires& order, const TWireSet& ranks) {
    TNetwork net;
    net.Wires = wires;
    net.Ranks = ranks;
    TWireSet live{};
    for (int k = 0; k < wires; ++k) {
        net.RankWire[k] = static_cast<std::uint8_t>(order[static_cast<std::size_t>(k)]);
        if (ranks[k]) live[order[static_cast<std::size_t>(k)]] = true;
    }
    TOps kept;
    for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
        const bool low = live[op->Low], high = live[op->High];
        if (!low && !high) continue;
        kept.push_back({op->Low, op->High,
                        low && high ? TKeep::Both
                        : low       ? TKeep::Low
                                    : TKeep::High});
        live[op->Low] = live[op->High] = true;
    }
    for (auto op = kept.rbegin(); op != kept.rend(); ++op)
        net.Ops[net.Count++] = *op;
    net.Reads = live;
    return net;
}

constexpr TWires Range(int from, int to) {
    TWires w;
    for (int i = from; i < to; ++i)
        w.push_back(i);
    return w;
}

// Wires 0 … a - 1 hold one sorted list, a … a + b - 1 another; the given ranks of their union.
constexpr TNetwork MergeNetwork(int a, int b, const TWireSet& ranks) {
    TOps ops;
    const TWires order = Merge(ops, Range(0, a), Range(a, a + b));
    return Prune(a + b, ops, order, ranks);
}

constexpr TNetwork SortNetwork(int n, const TWireSet& ranks) {
    TOps ops;
    const TWires order = Sort(ops, Range(0, n));
    return Prune(n, ops, order, ranks);
}

// One step of a median plan: runs of Width columns, made by merging the run of A columns at a
// position with the run of B columns that starts A columns further right. The first step of
// every plan is the column sort (Width 1, A and B 0).
struct TStage {
    int Width = 0;
    int A = 0;
    int B = 0;
    TNetwork Net;
};

struct TMedianPlan {
    int Size = 0;
    int Rank = 0; // n² div 2
    int StageCount = 0;
    std::array<TStage, 8> Stages{}; // by increasing width; the last is the run of n - 1 columns
};

// Rows of scratch (one per rank of every run) before the runs of width w; RowsBefore(plan, n)
// counts them all.
constexpr int RowsBefore(const TMedianPlan& plan, int w) {
    int rows = 0;
    for (int s = 0; s < plan.StageCount && plan.Stages[s].Width < w; ++s)
        rows += plan.Stages[s].Width * plan.Size;
    return rows;
}

constexpr TMedianPlan MakeMedianPlan(int n) {
    TMedianPlan plan;
    plan.Size = n;
    plan.Rank = n * n / 2;
    // The final selection reads every rank of the column and ranks Rank - n … Rank of the run
    // of n - 1 columns.
    std::array<TWireSet, 12> needed{};
    for (int k = 0; k < n; ++k)
        needed[1][k] = true;
    for (int k = plan.Rank - n; k <= plan.Rank; ++k)
        needed[n - 1][k] = true;
    // Widths split in halves, widest first, so that every width knows all its readers' needs.
    std::array<TStage, 12> byWidth{};
    for (int w = n - 1; w >= 2; --w) {
        bool used = false;
        for (int k = 0; k < w * n; ++k)
            used = used || needed[w][k];
        if (!used) continue;
        const int a = (w + 1) / 2, b = w / 2;
        TStage& s = byWidth[w];
        s.Width = w;
        s.A = a;
        s.B = b;
        s.Net = MergeNetwork(a * n, b * n, needed[w]);
        for (int k = 0; k < a * n; ++k)
            needed[a][k] = needed[a][k] || s.Net.Reads[k];
        for (int k = 0; k < b * n; ++k)
            needed[b][k] = needed[b][k] || s.Net.Reads[a * n + k];
    }
    byWidth[1].Width = 1;
    byWidth[1].Net = SortNetwork(n, needed[1]);
    for (int w = 1; w < n; ++w)
        if (byWidth[w].Width == w) plan.Stages[plan.StageCount++] = byWidth[w];
    return plan;
}

} // namespace qv::network
