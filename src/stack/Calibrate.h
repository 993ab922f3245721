#pragma once
// Calibrate: the current grey image corrected with calibration frames read from files, in a fixed
// order, each step reading the image as the one before left it: the dark frame subtracted, then the
// bias frame subtracted (unscaled, separately), then the image divided by the flat-field frame
// normalised to a mean of 1.
//
// Arithmetic, single precision, per sample: subtraction v = image - frame; division f = flat / F̄
// (F̄ the flat's samples summed in single precision row by row from the top, over width x height),
// f = 1 where f is 0, v = image / f. After each step v below 0 (or not a number) becomes 0; a
// 16-bit image then stores v clamped to 65535 and rounded (ties to even), a float image v as is.
//
// Conventions: planes hold the image's samples as floats (16-bit words unsigned, floats as
// stored); "word" says the image is 16-bit. Every sample is independent, so rows run on the
// program's threads with results identical to one thread.
#include "core/DataContainer.h"
#include "core/Progress.h"
#include "core/errors.h"
#include "core/fimage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct TCalibrateParams {
    bool Dark = true;
    bool Bias = false;
    bool Flat = false;
    std::string DarkFile;
    std::string BiasFile;
    std::string FlatFile;
    bool operator==(const TCalibrateParams&) const = default;
};

// The frames a run uses, each the image's size; null where its box is unchecked.
struct TCalibrationFrames {
    std::unique_ptr<TDataContainer> Dark;
    std::unique_ptr<TDataContainer> Bias;
    std::unique_ptr<TDataContainer> Flat;
};

// The steps, over count samples in place.
void SubtractFrame(float* image, const float* frame, std::size_t count, bool word);
float FlatMean(const TDataContainer& flat);
void DivideByFlat(float* image, const float* flat, std::size_t count, float mean, bool word);

// Loads the checked frames, dark, bias then flat, with the program's image loading (any format it
// opens). A frame that is not width x height (one that cannot be loaded has no size) gives "The
// dark frame has different dimensions from the main image. All images must have the same
// dimensions." (bias, flat likewise); a colour frame "The dark frame is not a grey image.
// Calibration frames must be 16-bit or 32-bit grey images."; memory that cannot be had the
// memory message. False after the first such message, with no frame kept. A width of 0 takes the
// first frame's size (the batch program's case, whose lights are checked one by one); a frame that
// cannot be read then gives "The dark frame cannot be read: <file>".
bool LoadCalibrationFrames(IMessageSink& sink, const TCalibrateParams& params, int width,
                           int height, TCalibrationFrames& frames);

// The steps of the frames given, over the image plane in place. Progress counts the steps' rows.
// False when cancelled: the plane is then partly calibrated, so callers work on a copy.
bool RunCalibration(TDataContainer& image, bool word, const TCalibrationFrames& frames,
                    const TProgress& progress);

// A grey image calibrated in place with the frames (its samples only; the display range is the
// caller's), as RunCalibration over its plane and the plane written back would leave it, but
// a row at a time: every step and the write-back while the row is in the cache. flatMean is
// FlatMean of the flat, worked out once for all the images of a run. Empty when done, else why
// not ("it is not a grey image"); the image is then as it was.
std::string CalibrateImage(TFImage& image, const TCalibrationFrames& frames, float flatMean);
// What CalibrateImage takes beside the image and the frames: a row for each thread.
std::size_t CalibrateNeed(int width);

// Batch form: each light frame file read, calibrated and written to the matching output name
// (through the program's FITS or image saving), two files at a time on the program's threads.
// Lights must be grey and of the frames' size; a light that fails is named in a message and the
// others go on. False when any failed or the run was cancelled.
bool CalibrateFiles(IMessageSink& sink, const std::vector<std::string>& lights,
                    const std::vector<std::string>& outputs, const TCalibrationFrames& frames,
                    const TProgress& progress);

} // namespace qv
