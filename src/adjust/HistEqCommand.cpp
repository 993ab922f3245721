#include "HistEqCommand.h"

namespace qv {

namespace {

class THistEqProcess final : public TPlaneProcess {
public:
    explicit THistEqProcess(const TImageFacts& facts) : FFacts(facts) {}

    bool Prepare(TPlanes in, const TProgress& progress) override {
        FTable = MakeHistEqTable(FFacts, in.Grey, in.Colour);
        return !progress.Cancelled();
    }
    void GreyRow(const TDataContainer& in, int y, float* out) const override {
        Map(in.Row(y), out, in.Width());
    }
    void ColourRow(const TDataContainerRGB& in, int y, float* out) const override {
        Map(in.Row(y), out, 3 * in.Width());
    }
    // The preview's bytes come from the samples themselves (the grey stretch has its own
    // rounding), so rows are drawn from the input.
    void DisplayRows(const TImageFacts& facts, TPlanes in, int first, int last,
                     TScreenBitmap& screen) const override {
        for (int y = first; y < last; ++y)
            HistEqDisplayRow(FTable, in.Grey ? in.Grey->Row(y) : in.Colour->Row(y), screen.Row(y),
                             facts.Width);
    }
    void GreyDisplay(const float* row, std::uint8_t* bgr, int width) const override {
        LinearGreyDisplay(row, bgr, width, 0, FFacts.DataMax);
    }

private:
    // An image the command leaves alone keeps its samples.
    void Map(const float* in, float* out, int samples) const {
        if (FTable.Changes)
            HistEqRow(FTable, in, out, samples);
        else if (in != out)
            std::copy_n(in, samples, out);
    }
    TImageFacts FFacts;
    THistEqTable FTable;
};

} // namespace

std::unique_ptr<TPlaneProcess> MakeHistEqProcess(const THistEqParams&, const TImageFacts& facts) {
    return std::make_unique<THistEqProcess>(facts);
}

} // namespace qv
