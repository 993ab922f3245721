// Damaged and hostile files through the loader that opens files by name: one that is valid after
// all opens as its 8 x 6 image, any other is refused as "<file> cannot be opened: <reason>.",
// with nothing else said and no image left behind.
#include "core/MemoryBudget.h"
#include "core/fimage.h"
#include "support/HostileFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>


using namespace qv;
using namespace qv::test;

namespace {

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
        const std::string name = dir.File(file.Name);
        WriteAll(name, std::string(file.Bytes.begin(), file.Bytes.end()));
        TRecordingSink sink;
        TFImage image(sink);
        const bool loaded = image.LoadFromFile(name) >= 0;
        CheckConsistent(image, loaded, sink, name);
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
        TRecordingSink sink;
        TFImage image(sink);
        EXPECT_LT(image.LoadFromFile(input.Path), 0);
        EXPECT_EQ(image.Kind(), TImageKind::Empty);
        ASSERT_EQ(sink.Texts().size(), 1u);
        EXPECT_TRUE(IsRefusal(sink.Texts()[0], input.Path)) << sink.Texts()[0];
    }
}
