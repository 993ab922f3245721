// The kernels of MedianKernels.h over one instruction set's vector traits V: Key, Reg, Lanes,
// Load, Store, Min, Max. Included once per instruction set, inside an anonymous namespace, after
// the traits: every function here is then that file's own, compiled for its instruction set.
//
// Per output row the windows' columns are sorted, the runs of the median plan
// (SelectionNetwork.h) are merged from them, and each window's median is selected from its
// first column and the run of the other n - 1 columns. All of it in tiles of Tile outputs, so
// that the runs stay in the first-level caches.

constexpr int Tile = MedianTile;
using network::RowsBefore;

template <int N> inline constexpr network::TMedianPlan PlanOf = network::MakeMedianPlan(N);

template <class V, network::TComparator C>
[[gnu::always_inline]] inline void Compare(typename V::Reg* w) {
    if constexpr (C.Keep == network::TKeep::Both) {
        const typename V::Reg low = V::Min(w[C.Low], w[C.High]);
        w[C.High] = V::Max(w[C.Low], w[C.High]);
        w[C.Low] = low;
    } else if constexpr (C.Keep == network::TKeep::Low) {
        w[C.Low] = V::Min(w[C.Low], w[C.High]);
    } else {
        w[C.High] = V::Max(w[C.Low], w[C.High]);
    }
}

template <class V, int N, int S, std::size_t... C>
[[gnu::always_inline]] inline void Compare(typename V::Reg* w, std::index_sequence<C...>) {
    (Compare<V, PlanOf<N>.Stages[S].Net.Ops[C]>(w), ...);
}

// Wire K reads rank K of the first run (the column sort: row K) and, from wire firstWires on,
// rank K - firstWires of the second.
template <class V, int N, int S, std::size_t K>
[[gnu::always_inline]] inline void LoadWire(typename V::Reg* w, const typename V::Key* first,
                                            const typename V::Key* const* rows,
                                            const typename V::Key* second, int stride) {
    constexpr const network::TStage& stage = PlanOf<N>.Stages[S];
    constexpr int firstWires = stage.A * N;
    if constexpr (!stage.Net.Reads[K])
        return;
    else if constexpr (S == 0)
        w[K] = V::Load(rows[K]);
    else if constexpr (static_cast<int>(K) < firstWires)
        w[K] = V::Load(first + static_cast<std::ptrdiff_t>(K) * stride);
    else
        w[K] = V::Load(second + static_cast<std::ptrdiff_t>(K - firstWires) * stride);
}

template <class V, int N, int S, std::size_t K>
[[gnu::always_inline]] inline void StoreRank(const typename V::Reg* w, typename V::Key* out,
                                             int stride) {
    constexpr const network::TNetwork& net = PlanOf<N>.Stages[S].Net;
    if constexpr (net.Ranks[K])
        V::Store(out + static_cast<std::ptrdiff_t>(K) * stride, w[net.RankWire[K]]);
}

template <class V, int N, int S, std::size_t... K>
[[gnu::always_inline]] inline void RunStageAt(typename V::Reg* w, const typename V::Key* first,
                                              const typename V::Key* const* rows,
                                              const typename V::Key* second, int stride,
                                              typename V::Key* out, std::index_sequence<K...>) {
    (LoadWire<V, N, S, K>(w, first, rows, second, stride), ...);
    Compare<V, N, S>(
        w, std::make_index_sequence<static_cast<std::size_t>(PlanOf<N>.Stages[S].Net.Count)>{});
    (StoreRank<V, N, S, K>(w, out, stride), ...);
}

// Runs of stage S for tile positions 0 … count - 1 (whole vectors: a few more).
template <class V, int N, int S>
void RunStage(const typename V::Key* const* keyRows, int x0, typename V::Key* scratch, int stride,
              int count) {
    using Key = typename V::Key;
    constexpr const network::TMedianPlan& plan = PlanOf<N>;
    constexpr const network::TStage& stage = plan.Stages[S];
    constexpr int wires = stage.Net.Wires;
    Key* out = scratch + static_cast<std::ptrdiff_t>(RowsBefore(plan, stage.Width)) * stride;
    const Key* first = scratch + static_cast<std::ptrdiff_t>(RowsBefore(plan, stage.A)) * stride;
    const Key* second =
        scratch + static_cast<std::ptrdiff_t>(RowsBefore(plan, stage.B)) * stride + stage.A;
    const Key* rows[N];
    for (int j = 0; j < N; ++j)
        rows[j] = keyRows[j] + x0;
    typename V::Reg w[wires];
    for (int u = 0; u < count; u += V::Lanes) {
        RunStageAt<V, N, S>(w, first + u, rows, second + u, stride, out + u,
                            std::make_index_sequence<static_cast<std::size_t>(wires)>{});
        for (int j = 0; j < N; ++j)
            rows[j] += V::Lanes;
    }
}

// The rank of a union of two sorted lists A and B: the r + 1 smallest hold some i elements of A
// and r + 1 - i of B, so the answer is min over i of max(A[i - 1], B[r - i]), each term being
// the largest of r + 1 elements and the true split's term the smallest of them.
template <class V, int N>
void SelectMedians(const typename V::Key* scratch, int stride, int count, typename V::Key* out) {
    constexpr const network::TMedianPlan& plan = PlanOf<N>;
    constexpr int r = plan.Rank;
    const typename V::Key* column = scratch;
    const typename V::Key* rest =
        scratch + static_cast<std::ptrdiff_t>(RowsBefore(plan, N - 1)) * stride + 1;
    for (int x = 0; x < count; x += V::Lanes) {
        typename V::Reg best = V::Load(rest + static_cast<std::ptrdiff_t>(r) * stride + x);
        for (int i = 1; i <= N; ++i) {
            const typename V::Reg a =
                V::Load(column + static_cast<std::ptrdiff_t>(i - 1) * stride + x);
            const typename V::Reg b =
                V::Load(rest + static_cast<std::ptrdiff_t>(r - i) * stride + x);
            best = V::Min(best, V::Max(a, b));
        }
        V::Store(out + x, best);
    }
}

constexpr int RoundUp(int count, int lanes) {
    return (count + lanes - 1) / lanes * lanes;
}

// A run of width w is needed at tile positions 0 … p + N - w - 1.
template <class V, int N, std::size_t... S>
void RunStages(const typename V::Key* const* rows, int x0, typename V::Key* scratch, int stride,
               int p, std::index_sequence<S...>) {
    (RunStage<V, N, static_cast<int>(S)>(rows, x0, scratch, stride,
                                         RoundUp(p + N - PlanOf<N>.Stages[S].Width, V::Lanes)),
     ...);
}

template <class V, int N>
void MedianRow(const typename V::Key* const* rows, int width, typename V::Key* out,
               typename V::Key* scratch) {
    constexpr const network::TMedianPlan& plan = PlanOf<N>;
    constexpr int stride = MedianTileStride(N);
    static_assert(V::Lanes <= MedianKeySlack);
    for (int x0 = 0; x0 < width; x0 += Tile) {
        const int p = width - x0 < Tile ? width - x0 : Tile;
        RunStages<V, N>(rows, x0, scratch, stride, p,
                        std::make_index_sequence<static_cast<std::size_t>(plan.StageCount)>{});
        SelectMedians<V, N>(scratch, stride, RoundUp(p, V::Lanes), out + x0);
    }
}

template <class V, int... N> void FillSizes(TMedianKernels& k) {
    if constexpr (sizeof(typename V::Key) == 2)
        ((k.Row16[N] = &MedianRow<V, N>), ...);
    else
        ((k.Row32[N] = &MedianRow<V, N>), ...);
}

template <class V> void FillKernels(TMedianKernels& k) {
    FillSizes<V, 3, 5, 7, 9, 11>(k);
}
