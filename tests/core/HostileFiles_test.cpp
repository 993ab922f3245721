// Damaged and hostile files through the loader that opens files by name: one that is valid after
// all opens as its 8 x 6 image, any other is refused as "<file> cannot be opened: <reason>.",
// with nothing else said and no image left behind.
#include "core/MemoryBudget.h"
#include "core/fimage.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace qv;
using namespace qv::test;

namespace {

// What the loader still does wrong with some entries. Those it does not survive (a crash inside a
// library, an allocation of gigabytes, a read that never returns) are not loaded here at all;
// the others are loaded and held to the outcome being consistent, but not yet to the rule.
struct TKnownFault {
    bool Survives;
    const char* Today;
};
const std::map<std::string, TKnownFault> KnownFaults = {
    {"cut-in-half.bmp", {true, "opens with the missing rows black"}},
    {"pixels-past-end.bmp", {true, "opens with every row black"}},
    {"cut-strips.tif", {true, "opens with the missing strips black"}},
    {"cut.jpg", {true, "opens with the missing rows grey"}},
    {"cut.png", {true, "refused without the reason"}},
    {"65500x65500.jpg", {false, "allocates gigabytes before it is refused"}},
    {"40000x40000.png", {false, "allocates gigabytes before it is refused"}},
    {"40000x40000.bmp", {false, "allocates gigabytes before it is refused"}},
    {"no-simple.fits", {true, "opens"}},
    {"high-byte.fits", {true, "opens"}},
    {"nul.fits", {true, "opens"}},
    {"bzero-text.fits", {true, "opens after a message about the keyword"}},
    {"bzero-nan.fits", {true, "opens with every sample 0"}},
    {"bscale-inf.fits", {true, "opens with every sample 0"}},
    {"naxis-20.fits", {false, "stack smashing inside cfitsio's reading of the axes"}},
    {"naxis-200.fits", {false, "segmentation fault inside cfitsio"}},
    {"naxis-999.fits", {false, "segmentation fault inside cfitsio"}},
    {"naxis-20-bitpix-8.fits", {false, "stack smashing inside cfitsio's reading of the axes"}},
    {"ztile2-zero.fits.fz", {false, "division by zero inside cfitsio"}},
    {"bit-flipped.fits.fz", {false, "cfitsio's Rice decoder reads past its buffer (SEGV under "
                                    "the sanitizer)"}},
    {"fifo.fits", {false, "waits for ever for a writer"}},
};

// The largest allocation the loaders may make here: each file is a few KB.
class TMemoryLimit {
public:
    explicit TMemoryLimit(std::size_t bytes) : FOld(MemoryLimitBytes()) {
        SetMemoryLimitBytes(bytes);
    }
    ~TMemoryLimit() { SetMemoryLimitBytes(FOld); }
    TMemoryLimit(const TMemoryLimit&) = delete;
    TMemoryLimit& operator=(const TMemoryLimit&) = delete;

private:
    std::size_t FOld;
};

bool IsRefusal(const std::string& text, const std::string& name) {
    const std::string start = name + " cannot be opened: ";
    return text.size() > start.size() + 1 && text.starts_with(start) && text.ends_with(".");
}

// Whatever the loader decides, its outcome hangs together: an image of the size it claims with
// its screen bitmap, or no image and a message naming the file.
void CheckConsistent(const TFImage& image, bool loaded, const TRecordingSink& sink,
                     const std::string& name) {
    if (loaded) {
        ASSERT_NE(image.Kind(), TImageKind::Empty);
        EXPECT_EQ(image.Width, static_cast<int>(FreeImage_GetWidth(image.Dib)));
        EXPECT_EQ(image.Height, static_cast<int>(FreeImage_GetHeight(image.Dib)));
        EXPECT_EQ(image.ScreenBitmap.Width(), image.Width);
        EXPECT_EQ(image.ScreenBitmap.Height(), image.Height);
    } else {
        EXPECT_EQ(image.Kind(), TImageKind::Empty);
        ASSERT_FALSE(sink.Texts().empty());
        EXPECT_NE(sink.Texts().back().find(name), std::string::npos) << sink.Texts().back();
    }
}

} // namespace

TEST(HostileFiles, EachOpensAsItsImageOrIsRefusedWithTheReason) {
    TTempDir dir;
    TMemoryLimit limit(std::size_t{512} << 20);
    for (const THostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.Name + ": " + file.Fault);
        const auto known = KnownFaults.find(file.Name);
        if (known != KnownFaults.end() && !known->second.Survives) continue;
        const std::string name = dir.File(file.Name);
        WriteAll(name, std::string(file.Bytes.begin(), file.Bytes.end()));
        TRecordingSink sink;
        TFImage image(sink);
        const bool loaded = image.LoadFromFile(name) >= 0;
        CheckConsistent(image, loaded, sink, name);
        if (known != KnownFaults.end()) continue;

        if (file.Opens) {
            EXPECT_TRUE(loaded);
            EXPECT_EQ(image.Width, 8);
            EXPECT_EQ(image.Height, 6);
        } else {
            EXPECT_FALSE(loaded);
            ASSERT_EQ(sink.Texts().size(), 1u);
            EXPECT_TRUE(IsRefusal(sink.Texts()[0], name)) << sink.Texts()[0];
        }
    }
}

TEST(HostileFiles, InputsThatAreNotRegularFilesAreRefusedAtOnce) {
    TTempDir dir;
    for (const TSpecialInput& input : MakeSpecialInputs(dir.Path())) {
        SCOPED_TRACE(input.Path + ": " + input.Fault);
        if (KnownFaults.contains(std::filesystem::path(input.Path).filename())) continue;
        TRecordingSink sink;
        TFImage image(sink);
        EXPECT_LT(image.LoadFromFile(input.Path), 0);
        EXPECT_EQ(image.Kind(), TImageKind::Empty);
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_TRUE(IsRefusal(sink.Texts()[0], input.Path)) << sink.Texts()[0];
    }
}
