/*
 * Carries out commands that change the image's size, each described by one function for the new
 * size and one that computes a band of rows. RunSizeChange copies the image into float planes,
 * records the undo state and has FillResized build a separate result off the main thread; the
 * image takes over those pixels only on success. The need functions estimate the peak memory of
 * that sequence, so they must change together with it.
 */
#include "SizeChange.h"

#include "Resize.h"
#include "Rotate.h"
#include "adjust/CommandRun.h"
#include "core/TaskThread.h"
#include "core/ThreadHelper.h"

#include <algorithm>
#include <new>
#include <vector>

namespace qv {

namespace {

// About this much of new rows at a time: enough rows for every thread, little beside the image.
constexpr std::size_t BandBytes = std::size_t{8} << 20;

// A grey row of 1024 floats takes 4096 bytes, so 2048 rows fit in a band, or fewer if the image is
// lower. A row larger than the whole budget still gets a band of one. Needs rowFloats above 0 and
// height of at least 1.
int BandRows(std::size_t rowFloats, int height) {
    const std::size_t rows = BandBytes / (rowFloats * sizeof(float));
    return static_cast<int>(std::clamp<std::size_t>(rows, 1, static_cast<std::size_t>(height)));
}

std::size_t RowFloats(const TImageFacts& facts, int width) {
    return static_cast<std::size_t>(width) * (facts.IsGrey() ? 1 : 3);
}

} // namespace

bool FillResized(TFImage& result, TPlanes source, const TSizeChange& change,
                 const TProgress& progress) {
    const int height = result.Height;
    const std::size_t rowFloats = static_cast<std::size_t>(result.Width) * (source.Grey ? 1 : 3);
    const int rows = BandRows(rowFloats, height);
    std::vector<float> band;
    // Running out of memory here becomes a false result, the same answer as a cancelled run.
    try {
        band.resize(rowFloats * rows);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The last band may be short: height 2500 in bands of 2048 gives rows 0 to 2047, then 2048 to
    // 2499.
    for (int first = 0; first < height; first += rows) {
        const int last = std::min(height, first + rows);
        // Each band reports into its own share of the whole progress; in that example the first
        // covers 0 to 0.8192.
        const TProgress stage = progress.Stage(static_cast<double>(first) / height,
                                               static_cast<double>(last) / height);
        if (!change.Rows(source, {band.data(), rowFloats, first, last}, stage)) return false;
        for (int y = first; y < last; ++y)
            RowToImage(result, y, band.data() + (y - first) * rowFloats, true);
    }
    return true;
}

bool RunSizeChange(IAdjustHost& host, TDispatcher& dispatcher, const TSizeChange& change) {
    TFImage& image = host.CurrentImage();
    const TImageFacts facts = FactsOf(image);
    const auto [width, height] = change.Size(facts.Width, facts.Height);
    auto grey = facts.IsGrey() ? std::make_unique<TDataContainer>(facts.Width, facts.Height)
                               : nullptr;
    auto colour = facts.IsGrey() ? nullptr
                                 : std::make_unique<TDataContainerRGB>(facts.Width, facts.Height);
    TFImage result(host.Messages());
    // The planes and the result are obtained before the undo state is touched, so a failure here
    // leaves the existing undo as it was.
    if ((grey ? !grey->Ok() : !colour->Ok()) || !AllocateLike(image, width, height, result)) {
        ShowError(host.Messages(), NotEnoughMemoryText);
        return false;
    }
    ImageToPlanes(image, grey.get(), colour.get());
    // A failed save only leaves Undo disabled; the command still runs.
    SaveUndo(image, host.UndoState());
    host.UndoChanged();
    const bool done = RunOffMainThread(
        dispatcher,
        [&](const TProgress& progress) {
            return FillResized(result, {grey.get(), colour.get()}, change, progress);
        },
        [&](int percent) { host.SetProgressText(std::to_string(percent) + "%"); });
    host.SetProgressText("");
    // The work has written only to result, so the image still has its old size and samples.
    if (!done) {
        ShowError(host.Messages(), NotEnoughMemoryText);
        return false;
    }
    // The source planes go before the screen bitmap is made at the new size.
    grey.reset();
    colour.reset();
    TakeResizedPixels(image, result);
    return true;
}

// Both functions hold their own copy of params, because they may be called after the caller's
// object is gone.
TSizeChange ResizeCommand(const TResizeParams& params) {
    return {[params](int, int) { return std::pair{params.Width, params.Height}; },
            [params](TPlanes source, const TRowBand& band, const TProgress& progress) {
                return ResizeRows(source, params, band, progress);
            }};
}

// The size function and RotateRows derive the canvas from the same angle and source size, so the
// rows computed are as wide as the result.
TSizeChange RotateCommand(const TRotateParams& params) {
    return {[params](int width, int height) {
                const TRotatedSize size = RotatedSize(width, height, params.Angle);
                return std::pair{size.Width, size.Height};
            },
            [params](TPlanes source, const TRowBand& band, const TProgress& progress) {
                return RotateRows(source, params, band, progress);
            }};
}

// Making the pixels and taking them over follow one another, since RunSizeChange frees the source
// planes in between; the need is therefore the larger of the two stages, not their sum.
std::size_t SizeChangeNeed(const TImageFacts& facts, int width, int height) {
    const std::size_t rowFloats = RowFloats(facts, width);
    const std::size_t band = rowFloats * BandRows(rowFloats, std::max(height, 1)) * sizeof(float);
    const std::size_t before = ImageBytes(facts.Kind, facts.Width, facts.Height);
    const std::size_t after = ImageBytes(facts.Kind, width, height);
    // The screen bitmap is left out because it is not made until the new pixels are taken.
    const std::size_t pixels = after - TScreenBitmap::StrideFor(width) * static_cast<std::size_t>(height);
    // While the rows are made the old image is held; once taken, the new one and its screen.
    const std::size_t making = PlaneBytes(facts) + band + pixels;
    // The sizes are unsigned, so a shrinking image must be caught before subtracting or the
    // difference would wrap to a huge number.
    const std::size_t taken = after > before ? after - before : 0;
    return std::max(making, taken);
}

std::size_t ResizeNeed(const TResizeParams& params, const TImageFacts& facts) {
    return SizeChangeNeed(facts, params.Width, params.Height);
}

// An image of 300 x 200 turned by 90 degrees is counted as 200 x 300.
std::size_t RotateNeed(const TRotateParams& params, const TImageFacts& facts) {
    const TRotatedSize size = RotatedSize(facts.Width, facts.Height, params.Angle);
    return SizeChangeNeed(facts, size.Width, size.Height);
}

} // namespace qv
