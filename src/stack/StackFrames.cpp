/*
 * Judges the frames of a run from their headers, then loads their samples. ReadFrameFacts supplies
 * the size and kind of each file, SurveyFrames compares them with frame 0 and adds up the memory,
 * and SurveyText and MemoryRefusal put the survey into words. TStackFrame::Load later fills a
 * block with 16-bit words or floats, and ReadRow and Value give either format back as floats.
 * BytesPerSample is shared by the estimate, the allocation and the row offsets, so these agree.
 */
#include "StackFrames.h"

#include "core/FITS.h"
#include "core/fileio.h"
#include "core/fimage.h"

#include <FreeImage.h>
#include <algorithm>
#include <cstring>

namespace qv {

namespace {

int BytesPerSample(int bpp) {
    return bpp == 16 ? 2 : 4;
}

TFrameFacts FITSFacts(const std::string& name) {
    // Messages are swallowed because a bad frame is reported through its reason in the survey, not
    // by a message box for each file.
    TSilentSink quiet;
    TFITSHeader header;
    if (ReadFITSHeader(quiet, name, header) <= 0) return {};
    const TFITSLayout layout = GetFITSLayout(quiet, header);
    if (layout.Width <= 0 || layout.Height <= 0) return {};
    // The loader keeps 16-bit integers as words and brings every other sample type to floats.
    return {true, layout.Width, layout.Height, layout.BitPix == 16 ? 16 : 32};
}

TFrameFacts FreeImageFacts(const std::string& name) {
    if (!UnreadableFileReason(name).empty()) return {};
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.c_str(), 0);
    // A file FreeImage does not know may still be FITS under another extension, so its header is
    // tried before giving up.
    if (format == FIF_UNKNOWN) return FITSFacts(name);
    FIBITMAP* dib = FreeImage_Load(format, name.c_str(), FIF_LOAD_NOPIXELS);
    if (!dib) return {};
    // BPP starts at 0, readable but not grey. Types not listed below, such as FIT_BITMAP and the
    // RGB ones, keep it and are turned down later with that reason.
    TFrameFacts facts{true, static_cast<int>(FreeImage_GetWidth(dib)),
                      static_cast<int>(FreeImage_GetHeight(dib)), 0};
    switch (FreeImage_GetImageType(dib)) {
    case FIT_UINT16:
        facts.BPP = 16;
        break;
    // These count as float frames, so a double image is reckoned at 4 bytes a sample, not 8.
    case FIT_FLOAT:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_DOUBLE:
        facts.BPP = 32;
        break;
    default:
        break;
    }
    FreeImage_Unload(dib);
    return facts;
}

std::string KindText(int bpp) {
    return bpp == 16 ? "16-bit grey" : bpp == 32 ? "32-bit float grey" : "not a grey image";
}

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Rounds up to whole units of 2^20 bytes: 1 byte gives 1 MB, and 1048577 bytes give 2 MB.
std::string Megabytes(std::size_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

} // namespace

TFrameFacts ReadFrameFacts(const std::string& name) {
    return IsFITSExtension(name) ? FITSFacts(name) : FreeImageFacts(name);
}

int TFrameSurvey::UsableCount() const {
    return static_cast<int>(std::count(Usable.begin(), Usable.end(), true));
}

TFrameSurvey SurveyFrames(const std::vector<std::string>& names) {
    TFrameSurvey survey;
    for (const std::string& name : names)
        survey.Facts.push_back(ReadFrameFacts(name));
    survey.Usable.assign(names.size(), false);
    survey.Reasons.assign(names.size(), "");
    // Facts[0] below needs at least one name; an empty list returns with BytesNeeded at 0.
    if (names.empty()) return survey;
    const TFrameFacts& reference = survey.Facts[0];
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TFrameFacts& facts = survey.Facts[i];
        std::string& reason = survey.Reasons[i];
        // The first test that fails gives the reason, so a frame wrong in both size and kind is
        // reported for its size. The reference is not compared with itself.
        if (!facts.Readable)
            reason = "it cannot be read";
        else if (facts.BPP == 0)
            reason = "it is not a grey image";
        else if (i > 0 && (facts.Width != reference.Width || facts.Height != reference.Height))
            reason = SizeText(facts.Width, facts.Height) + ", not " +
                     SizeText(reference.Width, reference.Height);
        else if (i > 0 && facts.BPP != reference.BPP)
            reason = KindText(facts.BPP) + ", not " + KindText(reference.BPP);
        // Reasons[0] is settled in the first pass, so a reference that fails leaves no frame
        // usable.
        survey.Usable[i] = reason.empty() && survey.Reasons[0].empty();
        // The cast makes the product std::size_t, beyond the range of int. Two usable 16-bit
        // frames of 1000 x 1000 take 4,000,000 bytes; the 12 bytes per pixel added after the loop
        // bring the need to 16,000,000, shown as 16 MB.
        if (survey.Usable[i])
            survey.BytesNeeded +=
                facts.Width * static_cast<std::size_t>(facts.Height) * BytesPerSample(facts.BPP);
    }
    // The result plane, the finished image and a frame's load beside it.
    survey.BytesNeeded += reference.Width * static_cast<std::size_t>(reference.Height) * 12;
    return survey;
}

std::string SurveyText(const std::vector<std::string>& names, const TFrameSurvey& survey) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!survey.Reasons[i].empty()) text += "\n" + names[i] + ": " + survey.Reasons[i];
    if (text.empty()) return text;
    return "These frames are not the reference image's size or kind and will be left out of the "
           "stack:" +
           text;
}

std::string MemoryRefusal(const TFrameSurvey& survey, std::size_t available) {
    // A need equal to the available memory is accepted. A survey of no frames needs 0 bytes and
    // returns here, before Facts[0] is read.
    if (survey.BytesNeeded <= available) return "";
    const TFrameFacts& reference = survey.Facts[0];
    return "Stacking " + std::to_string(survey.UsableCount()) + " frames of " +
           SizeText(reference.Width, reference.Height) + " needs " + Megabytes(survey.BytesNeeded) +
           " of memory, but only " + Megabytes(available) +
           " are available. Stack fewer frames at a time.";
}

// The FITS reader's rows land straight in the frame's block.
class TStackFrameTarget final : public IFITSRowTarget {
public:
    explicit TStackFrameTarget(TStackFrame& frame) : FFrame(frame) {}
    // Must run before Row, which works out its offsets from the width and BPP set here. False
    // means the block could not be allocated.
    bool Prepare(const TFITSLayout& layout) override {
        FFrame.Width = layout.Width;
        FFrame.Height = layout.Height;
        FFrame.BPP = layout.BitPix == 16 ? 16 : 32;
        return FFrame.FSamples.Allocate(layout.SampleCount() * BytesPerSample(FFrame.BPP));
    }
    void* Row(int y) override {
        // Rows lie without gaps: at width 1000 and BPP 16, row 2 starts at byte 4000.
        return static_cast<char*>(FFrame.FSamples.Data()) +
               static_cast<std::size_t>(y) * FFrame.Width * BytesPerSample(FFrame.BPP);
    }

private:
    TStackFrame& FFrame;
};

bool TStackFrame::Load(IMessageSink& sink, const std::string& name) {
    if (IsFITSExtension(name)) {
        // The direct read is silent because a failure falls through to TFImage below, which gets
        // the real sink. Whatever size the failed attempt left in the frame is overwritten there.
        TSilentSink quiet;
        TFITSHeader header;
        TStackFrameTarget target(*this);
        if (ReadFITS(quiet, name, header, target) == 0) return true;
    }
    TFImage image(sink);
    if (image.LoadFromFile(name) < 0) return false;
    const TImageKind kind = image.Kind();
    if (kind != TImageKind::Grey16 && kind != TImageKind::Grey32) return false;
    Width = image.Width;
    Height = image.Height;
    BPP = kind == TImageKind::Grey16 ? 16 : 32;
    const std::size_t rowBytes = static_cast<std::size_t>(Width) * BytesPerSample(BPP);
    if (!FSamples.Allocate(rowBytes * Height)) return false;
    // Copied row by row, so nothing is assumed about how the image spaces its rows. Image and
    // block are both in memory until the return.
    for (int y = 0; y < Height; ++y)
        std::memcpy(static_cast<char*>(FSamples.Data()) + y * rowBytes, image.Row(y), rowBytes);
    return true;
}

void TStackFrame::ReadRow(int y, int x0, int count, float* out) const {
    if (y < 0 || y >= Height) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    // Splits the output into zeros, samples and zeros. With Width 100, x0 = -3 and count 8, from
    // is 3 and to is 8, so out[3] gets column 0. With x0 = 95, from is 0 and to is 5. A span
    // wholly outside gives from equal to to, and only zeros.
    const int from = std::clamp(-x0, 0, count);         // first output inside the frame
    const int to = std::clamp(Width - x0, from, count); // first output past it
    std::fill(out, out + from, 0.0f);
    const std::size_t row = static_cast<std::size_t>(y) * Width;
    if (BPP == 16) {
        const std::uint16_t* s = FSamples.As<std::uint16_t>() + row;
        for (int j = from; j < to; ++j)
            out[j] = s[x0 + j];
    } else {
        const float* s = FSamples.As<float>() + row;
        for (int j = from; j < to; ++j)
            out[j] = s[x0 + j];
    }
    std::fill(out + to, out + count, 0.0f);
}

// Unlike ReadRow this does no range check: x and y must lie inside the frame.
float TStackFrame::Value(int x, int y) const {
    const std::size_t i = static_cast<std::size_t>(y) * Width + x;
    return BPP == 16 ? FSamples.As<std::uint16_t>()[i] : FSamples.As<float>()[i];
}

} // namespace qv
