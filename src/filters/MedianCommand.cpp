/*
 * Adapts TMedianFilterRows to the interface of a plane process, so that previews and full runs
 * share one computation. Bands of rows go through ValueRows or DisplayRows, single rows through
 * GreyRow or ColourRow. Each of these builds its own rows object, so the process itself holds only
 * parameters and image facts and has no buffers that change between calls.
 */
#include "MedianCommand.h"

namespace qv {

namespace {

class TMedianProcess final : public TPlaneProcess {
public:
    TMedianProcess(const TMedianParams& params, const TImageFacts& facts)
        : FParams(params), FFacts(facts) {}

    TShape Shape() const override { return TShape::Neighbourhood; }

    void ValueRows(TPlanes in, int first, int last, TPlanes out) const override {
        TMedianFilterRows rows(FParams, FFacts, in.Grey, in.Colour);
        // The rows are written one after another from this pointer, so the output plane must hold
        // its rows without gaps.
        rows.Values(first, last, out.Grey ? out.Grey->Row(first) : out.Colour->Row(first));
    }
    void DisplayRows(const TImageFacts&, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        TMedianFilterRows rows(FParams, FFacts, in.Grey, in.Colour);
        rows.Display(first, last, screen.Row(first), screen.Stride());
    }
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        // A one-row band gives the same values but fills the window buffers for that row alone,
        // which costs more per row than a band.
        TMedianFilterRows(FParams, FFacts, &in, nullptr).Values(y, y + 1, out);
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        TMedianFilterRows(FParams, FFacts, nullptr, &in).Values(y, y + 1, out);
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, FFacts.DisplayMin, FFacts.DisplayMax);
    }

private:
    TMedianParams FParams;
    TImageFacts FFacts;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeMedianProcess(const TMedianParams& params,
                                                 const TImageFacts& facts) {
    // Callers must be ready for null, which is the answer to an unsupported filter type or window
    // size.
    if (!IsValid(params)) return nullptr;
    return std::make_unique<TMedianProcess>(params, facts);
}

} // namespace qv
