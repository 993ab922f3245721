/*
 * Subtracts a dark and a bias frame from grey images and divides them by a flat, along two paths
 * that share the same arithmetic. RunCalibration takes a whole float plane through one step after
 * another, with progress and cancelling; CalibrateImage takes each row of an image through its
 * steps before writing it back. LoadCalibrationFrames comes before either, and the planes it fills
 * are only read afterwards, so threads share them without locks. CalibrateFiles runs the second
 * path over many files, with the flat's mean worked out once beforehand.
 */
#include "Calibrate.h"

#include "core/Avx2Clones.h"
#include "core/ParallelRows.h"
#include "core/ThreadHelper.h"
#include "core/fileio.h"
#include "core/fimage.h"

#include <algorithm>
#include <atomic>

namespace qv {

namespace {

// Below 0 (or not a number) gives 0; a word is clamped to 65535 and rounded to nearest, ties to
// even: adding and taking away 2^23 rounds any value from 0 to 2^23 that way in single precision,
// and, unlike a conversion, vectorises.
inline float Store(float v, bool word) {
    // Not a number fails the comparison and so becomes 0; the mirrored test v < 0 would let it
    // through.
    v = v >= 0 ? v : 0.0f;
    if (!word) return v;
    v = v > 65535.0f ? 65535.0f : v;
    // At 2^23 neighbouring floats are 1 apart, so the addition drops the fraction: 100.5 gives 100
    // and 101.5 gives 102. Regrouping the two constants, as relaxed floating-point options permit,
    // would cancel them and lose the rounding.
    return (v + 0x1p23f) - 0x1p23f;
}

// Indexed in step with the steps array in LoadCalibrationFrames.
const char* const FrameName[] = {"dark", "bias", "flat"};

// Width and height go in and out: a width of 0 is replaced by this frame's size, which the frames
// loaded after it must then match.
std::unique_ptr<TDataContainer> LoadFrame(IMessageSink& sink, const std::string& file,
                                          const char* name, int& width, int& height) {
    TFImage image(sink);
    const bool read = image.LoadFromFile(file) >= 0;
    // With a size already known, a failed read goes on to the size test below and is reported
    // there.
    if (width == 0 && !read) {
        ShowError(sink, std::string("The ") + name + " frame cannot be read: " + file);
        return nullptr;
    }
    if (width == 0) {
        width = image.Width;
        height = image.Height;
    }
    if (image.Width != width || image.Height != height) {
        ShowError(sink, std::string("The ") + name +
                            " frame has different dimensions from the main image. All images "
                            "must have the same dimensions.");
        return nullptr;
    }
    if (image.Kind() != TImageKind::Grey16 && image.Kind() != TImageKind::Grey32) {
        ShowError(sink, std::string("The ") + name +
                            " frame is not a grey image. Calibration frames must be 16-bit or "
                            "32-bit grey images.");
        return nullptr;
    }
    auto plane = std::make_unique<TDataContainer>(width, height);
    if (!plane->Ok()) {
        ShowError(sink, "There is not enough memory for this operation.");
        return nullptr;
    }
    ImageToPlanes(image, plane.get(), nullptr);
    return plane;
}

// One step over every row; false when cancelled before its end.
template <class Step> bool EachRow(TDataContainer& image, const TProgress& progress, Step&& step) {
    // Once true it stays true, so a cancel seen between any two chunks makes the result false.
    std::atomic<bool> stopped{false};
    const int w = image.Width();
    // A step gets the row, the index of the row's first sample in a frame's plane, and the width.
    // The index is widened before the multiplication, as y * w may pass the range of int.
    ChunkedRows(
        image.Height(), w, HardwareThreads(),
        [&](int y) { step(image.Row(y), static_cast<std::size_t>(y) * w, w); },
        [&](int, int last) { progress.Count(last + 1, image.Height()); },
        [&] {
            if (progress.Cancelled()) stopped.store(true);
            return !stopped.load();
        });
    return !stopped.load();
}

} // namespace

// The test of word stands outside the loops so that Store gets a constant in each, which helps
// vectorising. A 16-bit 1000 less a frame's 1200 gives -200 and is stored as 0.
QV_AVX2_CLONES void SubtractFrame(float* image, const float* frame, std::size_t count, bool word) {
    if (word)
        for (std::size_t i = 0; i < count; ++i)
            image[i] = Store(image[i] - frame[i], true);
    else
        for (std::size_t i = 0; i < count; ++i)
            image[i] = Store(image[i] - frame[i], false);
}

// One running sum in row order: splitting it between threads could change the single-precision
// rounding, and with it the mean and the divided samples.
float FlatMean(const TDataContainer& flat) {
    float sum = 0;
    for (int y = 0; y < flat.Height(); ++y) {
        const float* row = flat.Row(y);
        for (int x = 0; x < flat.Width(); ++x)
            sum += row[x];
    }
    return sum / static_cast<float>(static_cast<long long>(flat.Width()) * flat.Height());
}

QV_AVX2_CLONES void DivideByFlat(float* image, const float* flat, std::size_t count, float mean,
                                 bool word) {
    for (std::size_t i = 0; i < count; ++i) {
        // With a mean of 2000, a flat sample of 1000 gives f = 0.5 and turns an image sample of
        // 300 into 600. The test for 0 follows the division, so a quotient too small for a float
        // also counts as 0.
        float f = flat[i] / mean;
        f = f == 0 ? 1.0f : f;
        image[i] = Store(image[i] / f, word);
    }
}

bool LoadCalibrationFrames(IMessageSink& sink, const TCalibrateParams& params, int width,
                           int height, TCalibrationFrames& frames) {
    // Moved to the caller's frames only when each checked one has loaded, so a failure leaves the
    // caller's set as it was.
    TCalibrationFrames loaded;
    // File and Plane are references, so the loop below writes straight into loaded.
    const struct {
        bool Checked;
        const std::string& File;
        std::unique_ptr<TDataContainer>& Plane;
    } steps[] = {{params.Dark, params.DarkFile, loaded.Dark},
                 {params.Bias, params.BiasFile, loaded.Bias},
                 {params.Flat, params.FlatFile, loaded.Flat}};
    for (int i = 0; i < 3; ++i) {
        if (!steps[i].Checked) continue;
        steps[i].Plane = LoadFrame(sink, steps[i].File, FrameName[i], width, height);
        if (!steps[i].Plane) return false;
    }
    frames = std::move(loaded);
    return true;
}

bool RunCalibration(TDataContainer& image, bool word, const TCalibrationFrames& frames,
                    const TProgress& progress) {
    // Null frames take no share of the progress: with a dark and a flat there are 2 stages, the
    // dark running as 0 and the flat as 1.
    const int stages = (frames.Dark ? 1 : 0) + (frames.Bias ? 1 : 0) + (frames.Flat ? 1 : 0);
    int stage = 0;
    for (const TDataContainer* frame : {frames.Dark.get(), frames.Bias.get()}) {
        if (!frame) continue;
        if (!EachRow(image, progress.Step(stage++, stages),
                     [&](float* row, std::size_t offset, int w) {
                         SubtractFrame(row, frame->Data() + offset, w, word);
                     }))
            return false;
    }
    if (frames.Flat) {
        const float mean = FlatMean(*frames.Flat);
        if (!EachRow(image, progress.Step(stage, stages),
                     [&](float* row, std::size_t offset, int w) {
                         DivideByFlat(row, frames.Flat->Data() + offset, w, mean, word);
                     }))
            return false;
    }
    // Catches a cancel that came after the last check of the rows, or when there are no frames.
    return !progress.Cancelled();
}

// One row of 4-byte samples a thread: a width of 4000 on 8 threads needs 128000 bytes.
std::size_t CalibrateNeed(int width) {
    return static_cast<std::size_t>(width) * sizeof(float) * HardwareThreads();
}

std::string CalibrateImage(TFImage& image, const TCalibrationFrames& frames, float flatMean) {
    const bool word = image.Kind() == TImageKind::Grey16;
    if (!word && image.Kind() != TImageKind::Grey32) return "it is not a grey image";
    // The indexing below depends on this test: a frame's row is looked up at y * w, which is right
    // only when the widths agree.
    for (const TDataContainer* frame : {frames.Dark.get(), frames.Bias.get(), frames.Flat.get()})
        if (frame && (frame->Width() != image.Width || frame->Height() != image.Height))
            return "it is not the size of the calibration frames";
    const int w = image.Width;
    ParallelRows(image.Height, w, HardwareThreads(), [&](int first, int last) {
        // Local to one call of the lambda, so threads do not share a row buffer.
        std::vector<float> row(static_cast<std::size_t>(w));
        for (int y = first; y < last; ++y) {
            std::uint8_t* pixels = image.Row(y);
            auto* words = reinterpret_cast<std::uint16_t*>(pixels);
            auto* floats = reinterpret_cast<float*>(pixels);
            if (word)
                std::copy(words, words + w, row.data());
            else
                std::copy(floats, floats + w, row.data());
            const std::size_t at = static_cast<std::size_t>(y) * w;
            for (const TDataContainer* frame : {frames.Dark.get(), frames.Bias.get()})
                if (frame) SubtractFrame(row.data(), frame->Data() + at, w, word);
            if (frames.Flat) DivideByFlat(row.data(), frames.Flat->Data() + at, w, flatMean, word);
            // Written back as the plane would be: words are whole numbers 0 ... 65535 after any
            // step (and the words read without one), floats kept from 0 up.
            if (word)
                std::copy(row.begin(), row.end(), words);
            else
                for (int x = 0; x < w; ++x) floats[x] = ToNonNegative(row[x]);
        }
    });
    return {};
}

namespace {

// One light frame read, calibrated and written; the reason it failed, or empty.
std::string CalibrateFile(const std::string& light, const std::string& output,
                          const TCalibrationFrames& frames, float flatMean) {
    // Each file has its own sink: messages are collected instead of being shown from a worker
    // thread, and the last one recorded is preferred to the general reason.
    TRecordingSink sink;
    TFImage image(sink);
    const auto why = [&](const std::string& reason) {
        const std::vector<std::string> texts = sink.Texts();
        return light + ": " + (texts.empty() ? reason + "." : texts.back());
    };
    if (image.LoadFromFile(light) < 0) return why("it could not be read");
    if (const std::string reason = CalibrateImage(image, frames, flatMean); !reason.empty())
        return why(reason);
    // The extension of the output name picks the saver, whatever format the light was read from.
    const int saved = IsFITSExtension(output) ? image.SaveFITS(output) : image.SaveToFile(output);
    return saved < 0 ? why("it could not be written") : std::string();
}

} // namespace

bool CalibrateFiles(IMessageSink& sink, const std::vector<std::string>& lights,
                    const std::vector<std::string>& outputs, const TCalibrationFrames& frames,
                    const TProgress& progress) {
    // A light without an output name, or the reverse, is left out.
    const int n = static_cast<int>(std::min(lights.size(), outputs.size()));
    // One slot a file, written only by the job with that index, so no lock is needed and the
    // messages come out in list order.
    std::vector<std::string> failures(n);
    std::atomic<int> done{0};
    std::atomic<bool> stopped{false};
    const float flatMean = frames.Flat ? FlatMean(*frames.Flat) : 1.0f;
    ProgramThreads().Run(n, [&](int i) {
        // Cancelling is looked at between files: one already begun runs to its end, one not yet
        // begun is skipped and gets no failure text.
        if (stopped.load() || progress.Cancelled()) {
            stopped.store(true);
            return;
        }
        failures[i] = CalibrateFile(lights[i], outputs[i], frames, flatMean);
        progress.Count(++done, n);
    });
    // Skipped files have no failure text, so the cancel itself has to count against the result.
    bool ok = !stopped.load();
    for (const std::string& failure : failures)
        if (!failure.empty()) {
            ShowError(sink, "This frame was not calibrated: " + failure);
            ok = false;
        }
    return ok;
}

} // namespace qv
