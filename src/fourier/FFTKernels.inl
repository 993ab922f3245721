// The kernels of FFTKernels.h over one instruction set's vector traits T (Lanes, and V: a vector
// of Lanes floats in the compiler's vector extension). Included once per instruction set, inside
// an anonymous namespace: every function here is then that file's own, compiled for its set.
//
// Lane l of every vector belongs to row (column) first + l. Each butterfly computes
// t = u·b, b = a - t, a = a + t on whole vectors with u broadcast, so every lane does exactly the
// scalar arithmetic of FFT1D; only the order of independent butterflies differs, which changes
// no result.

template <class T> using TVec = typename T::V;

template <class T> [[gnu::always_inline]] inline TVec<T> Load(const float* p) {
    TVec<T> v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> [[gnu::always_inline]] inline void Store(float* p, TVec<T> v) {
    std::memcpy(p, &v, sizeof v);
}

// The first count floats at p, zeros after them.
template <class T> [[gnu::always_inline]] inline TVec<T> LoadPart(const float* p, int count) {
    float part[T::Lanes] = {};
    std::copy_n(p, count, part);
    return Load<T>(part);
}

template <class T> [[gnu::always_inline]] inline void StorePart(float* p, TVec<T> v, int count) {
    float part[T::Lanes];
    Store<T>(part, v);
    std::copy_n(part, count, p);
}

template <class T, std::size_t... I>
[[gnu::always_inline]] inline TVec<T> Splat(float x, std::index_sequence<I...>) {
    return TVec<T>{((void)I, x)...};
}
// x in every lane, its sign of zero kept.
template <class T> [[gnu::always_inline]] inline TVec<T> Splat(float x) {
    return Splat<T>(x, std::make_index_sequence<T::Lanes>{});
}

// ---- shuffles ----

// One round of the transpose: rows i and i + H swap the H x H blocks off the diagonal, so that
// bit H of the row and of the column index trade places. All rounds together transpose.
template <class T, int H, std::size_t... J>
[[gnu::always_inline]] inline TVec<T> SwapLow(TVec<T> a, TVec<T> b, std::index_sequence<J...>) {
    constexpr int N = T::Lanes;
    return __builtin_shufflevector(
        a, b, ((J & H) ? static_cast<int>(N + J - H) : static_cast<int>(J))...);
}

template <class T, int H, std::size_t... J>
[[gnu::always_inline]] inline TVec<T> SwapHigh(TVec<T> a, TVec<T> b, std::index_sequence<J...>) {
    constexpr int N = T::Lanes;
    return __builtin_shufflevector(
        a, b, ((J & H) ? static_cast<int>(N + J) : static_cast<int>(J + H))...);
}

template <class T, int H> [[gnu::always_inline]] inline void TransposeRound(TVec<T>* v) {
    constexpr auto lanes = std::make_index_sequence<T::Lanes>{};
#pragma GCC unroll 16
    for (int i = 0; i < T::Lanes; ++i) {
        if (i & H) continue;
        const TVec<T> a = v[i], b = v[i + H];
        v[i] = SwapLow<T, H>(a, b, lanes);
        v[i + H] = SwapHigh<T, H>(a, b, lanes);
    }
}

// v[i][j] becomes v[j][i].
template <class T> [[gnu::always_inline]] inline void Transpose(TVec<T>* v) {
    if constexpr (T::Lanes >= 16) TransposeRound<T, 8>(v);
    if constexpr (T::Lanes >= 8) TransposeRound<T, 4>(v);
    if constexpr (T::Lanes >= 4) TransposeRound<T, 2>(v);
    if constexpr (T::Lanes >= 2) TransposeRound<T, 1>(v);
}

template <class T, std::size_t... J>
[[gnu::always_inline]] inline TVec<T> InterleaveLow(TVec<T> re, TVec<T> im,
                                                    std::index_sequence<J...>) {
    constexpr int N = T::Lanes;
    return __builtin_shufflevector(re, im, static_cast<int>((J % 2) * N + J / 2)...);
}

template <class T, std::size_t... J>
[[gnu::always_inline]] inline TVec<T> InterleaveHigh(TVec<T> re, TVec<T> im,
                                                     std::index_sequence<J...>) {
    constexpr int N = T::Lanes;
    return __builtin_shufflevector(re, im, static_cast<int>((J % 2) * N + N / 2 + J / 2)...);
}

template <class T, int Part, std::size_t... J>
[[gnu::always_inline]] inline TVec<T> Deinterleave(TVec<T> low, TVec<T> high,
                                                   std::index_sequence<J...>) {
    return __builtin_shufflevector(low, high, static_cast<int>(2 * J + Part)...);
}

// Lanes complex samples, interleaved at p (the first count of them), apart into re and im.
template <class T>
[[gnu::always_inline]] inline void LoadComplex(const float* p, int count, TVec<T>& re,
                                               TVec<T>& im) {
    constexpr int N = T::Lanes;
    constexpr auto lanes = std::make_index_sequence<N>{};
    TVec<T> low, high;
    if (count == N) {
        low = Load<T>(p);
        high = Load<T>(p + N);
    } else {
        float part[2 * N] = {};
        std::copy_n(p, 2 * count, part);
        low = Load<T>(part);
        high = Load<T>(part + N);
    }
    re = Deinterleave<T, 0>(low, high, lanes);
    im = Deinterleave<T, 1>(low, high, lanes);
}

template <class T>
[[gnu::always_inline]] inline void StoreComplex(float* p, int count, TVec<T> re, TVec<T> im) {
    constexpr int N = T::Lanes;
    constexpr auto lanes = std::make_index_sequence<N>{};
    const TVec<T> low = InterleaveLow<T>(re, im, lanes);
    const TVec<T> high = InterleaveHigh<T>(re, im, lanes);
    if (count == N) {
        Store<T>(p, low);
        Store<T>(p + N, high);
    } else {
        float part[2 * N];
        Store<T>(part, low);
        Store<T>(part + N, high);
        std::copy_n(part, 2 * count, p);
    }
}

// ---- the stages ----

template <class T>
[[gnu::always_inline]] inline void Butterfly(TVec<T>& ar, TVec<T>& ai, TVec<T>& br, TVec<T>& bi,
                                             TVec<T> ur, TVec<T> ui) {
    const TVec<T> tr = ur * br - ui * bi;
    const TVec<T> ti = ui * br + ur * bi;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// Stages s … s + F - 1 over the points [begin, end) of the buffer (a multiple of 2^F x 2^s
// points), with the 2^F points each butterfly group needs held in registers between the stages.
template <class T, int F>
void Sweep(float* re, float* im, int begin, int end, int s, const TFFTTwiddles& tw) {
    constexpr int N = T::Lanes;
    constexpr int P = 1 << F;
    const int L = 1 << s;
    for (int b = begin; b < end; b += P * L) {
        for (int j = 0; j < L; ++j) {
            TVec<T> xr[P], xi[P];
            float* const r0 = re + static_cast<std::ptrdiff_t>(b + j) * N;
            float* const i0 = im + static_cast<std::ptrdiff_t>(b + j) * N;
#pragma GCC unroll 8
            for (int m = 0; m < P; ++m) {
                xr[m] = Load<T>(r0 + static_cast<std::ptrdiff_t>(m) * L * N);
                xi[m] = Load<T>(i0 + static_cast<std::ptrdiff_t>(m) * L * N);
            }
#pragma GCC unroll 3
            for (int f = 0; f < F; ++f) {
                const int half = 1 << f;
                const float* ur = tw.Re + TFFTTwiddles::Offset(s + f) + j;
                const float* ui = tw.Im + TFFTTwiddles::Offset(s + f) + j;
#pragma GCC unroll 8
                for (int m = 0; m < P; ++m) {
                    if (m & half) continue;
                    // Butterfly j + (m mod 2^f)·L of stage s + f.
                    const int q = (m & (half - 1)) * L;
                    Butterfly<T>(xr[m], xi[m], xr[m + half], xi[m + half], Splat<T>(ur[q]),
                                 Splat<T>(ui[q]));
                }
            }
#pragma GCC unroll 8
            for (int m = 0; m < P; ++m) {
                Store<T>(r0 + static_cast<std::ptrdiff_t>(m) * L * N, xr[m]);
                Store<T>(i0 + static_cast<std::ptrdiff_t>(m) * L * N, xi[m]);
            }
        }
    }
}

// Stages [from, to) over the points [begin, end), three at a time; a remainder of one or two
// stages goes first.
template <class T>
void RunStages(float* re, float* im, int begin, int end, int from, int to, const TFFTTwiddles& tw) {
    int s = from;
    const int rest = (to - from) % 3;
    if (rest == 1) Sweep<T, 1>(re, im, begin, end, s, tw);
    if (rest == 2) Sweep<T, 2>(re, im, begin, end, s, tw);
    for (s += rest; s < to; s += 3)
        Sweep<T, 3>(re, im, begin, end, s, tw);
}

// The stages whose butterflies stay inside chunks of this many bytes of the buffer run chunk by
// chunk while the chunk is in the first-level cache; the later stages sweep the whole buffer.
constexpr int ChunkBytes = 16 << 10;

// All stages of n = 2^stages points already in bit-reversed order.
template <class T> void Transform(float* re, float* im, int stages, const TFFTTwiddles& tw) {
    const int n = 1 << stages;
    constexpr int pointBytes = 2 * T::Lanes * static_cast<int>(sizeof(float));
    int chunkStages = 0;
    while ((pointBytes << (chunkStages + 1)) <= ChunkBytes)
        ++chunkStages;
    // Chunk boundaries where a sweep of RunStages ends: after the remainder, then every three.
    int inChunk = 0;
    for (int end = stages % 3; end <= std::min(stages, chunkStages); end += 3)
        inChunk = end;
    if (inChunk > 0) {
        const int chunk = 1 << inChunk;
        for (int c = 0; c < n; c += chunk)
            RunStages<T>(re, im, c, c + chunk, 0, inChunk, tw);
    }
    RunStages<T>(re, im, 0, n, inChunk, stages, tw);
}

// ---- blocks of rows and columns ----

// Lanes rows from the first: Data (forward) or Spectrum (inverse) into the buffer, transposed
// tile by tile, then transformed and written to Spectrum.
template <class T, bool Inverse> void RowBlock(const TFFTBlock& k, int first) {
    constexpr int N = T::Lanes;
    const int w = k.Width;
    const int rows = std::min(N, k.Height - first);
    const int columns = std::min(N, w);
    const TVec<T> zero{};
    for (int x0 = 0; x0 < w; x0 += N) {
        TVec<T> re[N], im[N];
        for (int l = 0; l < N; ++l) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first + l) * w + x0;
            if (l >= rows) {
                re[l] = im[l] = zero;
            } else if constexpr (Inverse) {
                LoadComplex<T>(k.Spectrum + 2 * at, columns, re[l], im[l]);
            } else {
                re[l] = columns == N ? Load<T>(k.Data + at) : LoadPart<T>(k.Data + at, columns);
            }
        }
        Transpose<T>(re);
        if constexpr (Inverse) Transpose<T>(im);
        for (int c = 0; c < columns; ++c) {
            const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(k.RowOrder[x0 + c]) * N;
            Store<T>(k.Re + to, re[c]);
            Store<T>(k.Im + to, Inverse ? im[c] : zero);
        }
    }
    const TFFTDirection direction = Inverse ? TFFTDirection::Inverse : TFFTDirection::Forward;
    Transform<T>(k.Re, k.Im, k.RowStages, FFTTwiddles(direction));
    const TVec<T> scale = Splat<T>(1.0f / static_cast<float>(w));
    for (int x0 = 0; x0 < w; x0 += N) {
        TVec<T> re[N], im[N];
        for (int c = 0; c < N; ++c) {
            const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(x0 + c) * N;
            re[c] = c < columns ? Load<T>(k.Re + from) : zero;
            im[c] = c < columns ? Load<T>(k.Im + from) : zero;
            if constexpr (Inverse) {
                re[c] = re[c] * scale;
                im[c] = im[c] * scale;
            }
        }
        Transpose<T>(re);
        Transpose<T>(im);
        for (int l = 0; l < rows; ++l) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(first + l) * w + x0;
            StoreComplex<T>(k.Spectrum + 2 * at, columns, re[l], im[l]);
        }
    }
}

// Lanes columns from the first: Spectrum into the buffer, transformed, then back to Spectrum
// (forward) or the scaled real parts into Data (inverse).
template <class T, bool Inverse> void ColumnBlock(const TFFTBlock& k, int first) {
    constexpr int N = T::Lanes;
    const int w = k.Width;
    const int h = k.Height;
    const int columns = std::min(N, w - first);
    for (int y = 0; y < h; ++y) {
        TVec<T> re, im;
        LoadComplex<T>(k.Spectrum + 2 * (static_cast<std::ptrdiff_t>(y) * w + first), columns, re,
                       im);
        const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(k.ColumnOrder[y]) * N;
        Store<T>(k.Re + to, re);
        Store<T>(k.Im + to, im);
    }
    const TFFTDirection direction = Inverse ? TFFTDirection::Inverse : TFFTDirection::Forward;
    Transform<T>(k.Re, k.Im, k.ColumnStages, FFTTwiddles(direction));
    const TVec<T> scale = Splat<T>(1.0f / static_cast<float>(h));
    for (int y = 0; y < h; ++y) {
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(y) * N;
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * w + first;
        if constexpr (Inverse) {
            const TVec<T> re = Load<T>(k.Re + from) * scale;
            if (columns == N)
                Store<T>(k.Data + at, re);
            else
                StorePart<T>(k.Data + at, re, columns);
        } else {
            StoreComplex<T>(k.Spectrum + 2 * at, columns, Load<T>(k.Re + from),
                            Load<T>(k.Im + from));
        }
    }
}

template <class T> TFFTKernels MakeKernels(const char* name) {
    TFFTKernels k;
    k.Name = name;
    k.Lanes = T::Lanes;
    k.ForwardRows = &RowBlock<T, false>;
    k.ForwardColumns = &ColumnBlock<T, false>;
    k.InverseRows = &RowBlock<T, true>;
    k.InverseColumns = &ColumnBlock<T, true>;
    return k;
}
