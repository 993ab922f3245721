// Lucy-Richardson: the multiplicative iteration E := E · reblur(O / blur(E)). The PSF needs no
// normalisation: a constant factor in it cancels between the blur and the reblur, and every step
// gives the estimate the image's total exactly (the sums are circular).
//
// Aggressive accelerates the same iteration by vector extrapolation: the estimate each step
// starts from is pushed on along the last step, by a factor measured from how well the last two
// corrections agree (0 where they disagree, always below 1). Every step is still a step towards
// the image, so the run heads for the plain run's solution in fewer iterations, and the result
// is a step's own output, which carries the image's flux.
#include "DeconvWork.h"
#include "Deconvolution.h"
#include "SpectrumProduct.h"
#include "fourier/FFT.h"

#include <algorithm>

namespace qv {

namespace {

// T := reblur(O / blur(E)), the factor a step multiplies E by; the divisor is taken as 1 where
// the blurred estimate is exactly 0. E's samples stay as they are.
bool StepFactor(const TDataContainer& observed, TDataContainer& e, const TDataContainer& psf,
                TDataContainer& t, const TProgress& stop) {
    if (!ForwardFFT2D(e, stop)) return false;
    MultiplySpectra(e, psf, false, t);
    if (!InverseFFT2D(t, stop)) return false;
    ForSamples(t, [&](std::size_t from, std::size_t to) {
        const float* o = observed.Data();
        float* pt = t.Data();
        for (std::size_t i = from; i < to; ++i)
            pt[i] = pt[i] == 0 ? o[i] : o[i] / pt[i];
    });
    return Convolve(t, psf, true, stop);
}

void Multiply(TDataContainer& e, const TDataContainer& t) {
    ForSamples(e, [&](std::size_t from, std::size_t to) {
        float* pe = e.Data();
        const float* pt = t.Data();
        for (std::size_t i = from; i < to; ++i)
            pe[i] = pe[i] * pt[i];
    });
}

// What the acceleration keeps between steps: the last step's output X and its change G (output
// less the estimate it started from).
struct TAcceleration {
    std::unique_ptr<TDataContainer> X;
    std::unique_ptr<TDataContainer> G;
    int Steps = 0;
};

// The largest push: below 1, so that the pushes die away where the steps do.
constexpr double MaxPush = 0.99;

// How far to push on: the agreement of this step's change with the last one, Σ g·g' / Σ g'·g',
// kept from 0 to MaxPush so that a push never reverses a step nor runs away. 0 for the first
// step, which has no change before it. In double and in row order: the result does not depend
// on the threads.
double PushFactor(const TDataContainer& e, const TDataContainer& t, const TAcceleration& a) {
    if (a.Steps == 0) return 0;
    const float* pe = e.Data();
    const float* pt = t.Data();
    const float* pg = a.G->Data();
    double along = 0, last = 0;
    for (std::size_t i = 0, n = SampleCount(e); i < n; ++i) {
        const double change = static_cast<double>(pe[i]) * pt[i] - pe[i];
        along += change * pg[i];
        last += static_cast<double>(pg[i]) * pg[i];
    }
    return last > 0 ? std::clamp(along / last, 0.0, MaxPush) : 0;
}

// E := the step's output X = E · T pushed on by α along X - X', the last output; a sample the
// push would take to 0 or below keeps the output (a multiplicative step never brings a 0 back).
void StepAndPush(TDataContainer& e, const TDataContainer& t, TAcceleration& a) {
    const double alpha = PushFactor(e, t, a);
    ForSamples(e, [&](std::size_t from, std::size_t to) {
        float* pe = e.Data();
        const float* pt = t.Data();
        float* px = a.X->Data();
        float* pg = a.G->Data();
        for (std::size_t i = from; i < to; ++i) {
            const float x = pe[i] * pt[i];
            const float pushed = static_cast<float>(x + alpha * (static_cast<double>(x) - px[i]));
            pg[i] = x - pe[i];
            px[i] = x;
            pe[i] = pushed > 0 ? pushed : x;
        }
    });
    ++a.Steps;
}

} // namespace

bool LucyRichardson(TDataContainer& observed, TDataContainer& psf, int iterations, bool aggressive,
                    const TProgress& progress, const TIterationReport& onIteration) {
    if (iterations <= 0) return true;
    const std::unique_ptr<TDataContainer> estimate = PlaneLike(observed);
    const std::unique_ptr<TDataContainer> work = PlaneLike(observed);
    TAcceleration acceleration;
    if (aggressive) {
        acceleration.X = PlaneLike(observed);
        acceleration.G = PlaneLike(observed);
        if (!acceleration.X || !acceleration.G) return false;
    }
    if (!estimate || !work) return false;
    // The transforms stop with the run, but nothing else of the progress reaches them.
    const TProgress stop(nullptr, [&progress] { return progress.Cancelled(); });
    if (!ForwardFFT2D(psf, stop)) return false;
    TDataContainer& e = *estimate;
    TDataContainer& t = *work;
    CopySamples(observed, e);
    for (int k = 1; k <= iterations; ++k) {
        if (!StepFactor(observed, e, psf, t, stop)) return false;
        // The last step is never pushed on: the result is a step's own output.
        if (aggressive && k < iterations)
            StepAndPush(e, t, acceleration);
        else
            Multiply(e, t);
        if (progress.Cancelled()) return false;
        progress.Count(k, iterations);
        if (onIteration) onIteration(k);
    }
    CopySamples(e, observed);
    return true;
}

} // namespace qv
