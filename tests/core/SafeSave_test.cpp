// Saves that never lose a file: writes that fail part-way (a file-size limit stands in for a full
// disk), a save killed half-way, write-protected files and the permissions a replaced file keeps.
#include "core/fimage.h"
#include "support/FileSizeLimit.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Counts the entries directly inside the folder, subfolders included but not searched. The empty
// braces become the default-constructed iterator, which marks the end of a directory walk.
std::size_t FileCount(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// A picture whose files are a few tens of KB in every format: noise does not compress.
void FillNoise(TFImage& image) {
    // The seed is fixed, so every call draws the same picture for a given size and kind. The tests
    // rely on this: a size measured on a probe file holds for a later save of a second image.
    unsigned v = 12345;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // Unsigned arithmetic wraps modulo 2^32, so the overflow is well defined. The samples
            // come from the upper bits because the low bits of such a generator repeat after short
            // cycles.
            v = v * 1103515245u + 12345u;
            if (image.Kind() == TImageKind::Grey16)
                image.SetGrey16(x, y, static_cast<std::uint16_t>(v >> 16));
            else
                image.SetPixel24(x, y, v >> 8);
        }
}

using TSave = std::function<int(TFImage&, const std::string&)>;

// One way of saving. Grey picks the allocator, Exif asks for a picture carrying metadata, and Save
// returns 0 on success and -1 on failure.
struct TSaveCase {
    const char* Label;
    const char* File;
    bool Grey;
    bool Exif;
    TSave Save;
};

class SafeSave : public ::testing::TestWithParam<TSaveCase> {
protected:
    // The image of the case: grey 16-bit for FITS, else 24-bit colour (with an EXIF block when
    // the case is about the metadata rewrite).
    void Make(TFImage& image, bool exif) {
        const TSaveCase& c = GetParam();
        if (exif) {
            const std::string source = Dir.File("camera.jpg");
            // The size must equal that of the plain branch, 160 by 120. The EXIF and plain
            // pictures then hold the same noise, and their files differ in size through the
            // metadata.
            auto dib = test::MakeDib<std::uint8_t>(
                FIT_BITMAP, 160, 120, 3, [](int x, int y, int c) { return x * 7 + y * 3 + c; }, 24);
            ASSERT_TRUE(test::SaveDib(dib.get(), FIF_JPEG, source, 90));
            test::AddExif(source, 160, 120);
            ASSERT_GE(image.LoadFromFile(source), 0);
            ASSERT_TRUE(image.Exif.HasExif());
            // The tests later expect a single file in the folder, so the source must not stay
            // behind.
            fs::remove(source);
        } else {
            ASSERT_EQ(c.Grey ? image.AllocateGrey(160, 120, 2835, 2835, 16)
                             : image.AllocateRGB(160, 120, 2835, 2835, 24),
                      0);
        }
        // Runs after either branch and replaces the loaded camera pixels too, while the EXIF block
        // stays with the image.
        FillNoise(image);
    }

    // The size of the file the case writes, with and without the EXIF step.
    std::uintmax_t SizeOfSave(bool exif) {
        TSilentSink silent;
        TFImage image(silent);
        Make(image, exif);
        // The prefix keeps the probe apart from the case's own file and leaves the extension as it
        // is.
        const std::string name = Dir.File(std::string("probe-") + GetParam().File);
        // A fatal assertion cannot be used in a function that returns a value, hence EXPECT here
        // and ASSERT in the void Make.
        EXPECT_EQ(GetParam().Save(image, name), 0);
        const std::uintmax_t size = fs::file_size(name);
        fs::remove(name);
        return size;
    }

    test::TTempDir Dir;
};

TEST_P(SafeSave, AWriteThatFailsPartWayLeavesTheOldFileAndSaysWhy) {
    const TSaveCase& c = GetParam();
    const std::uintmax_t full = SizeOfSave(c.Exif);
    // The metadata case fails in the rewrite, after the picture itself was written whole.
    const std::uintmax_t limit = c.Exif ? (SizeOfSave(false) + full) / 2 : full / 2;
    // For the metadata case the limit lies midway between the two sizes: with 60000 bytes plain
    // and 62000 with EXIF it is 61000, enough for the picture but not for the rewrite. If EXIF
    // added nothing, limit and full would be equal and no write would fail.
    ASSERT_LT(limit, full);

    const std::string name = Dir.File(c.File);
    test::WriteAll(name, "the old file, which must survive");
    TRecordingSink sink;
    TFImage image(sink);
    Make(image, c.Exif);
    image.FileName = "before";
    {
        // The inner scope ends the limit before the checks and before the second save, which needs
        // the full size.
        test::TFileSizeLimit limited(limit);
        EXPECT_EQ(c.Save(image, name), -1);
    }
    // Comparing the whole list also proves that the failure is reported once, not once per layer.
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{name + " cannot be saved: " + std::strerror(EFBIG) + "."});
    EXPECT_EQ(image.FileName, "before");
    EXPECT_EQ(test::ReadAll(name), "the old file, which must survive");
    EXPECT_EQ(FileCount(Dir.Path()), 1u) << "nothing else is left in the folder";

    // The same save without the limit goes through.
    EXPECT_EQ(c.Save(image, name), 0);
    EXPECT_EQ(fs::file_size(name), full);
    TFImage loaded(sink);
    EXPECT_GE(loaded.LoadFromFile(name), 0);
    // Still the one message from the failed save: neither the successful save nor the load added
    // another.
    EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST_P(SafeSave, ASaveKilledHalfWayLeavesNothingBehind) {
    // The threadsafe style starts the test program afresh for the child and runs this test again
    // from its top, instead of continuing in a bare fork. The statements before EXPECT_EXIT
    // therefore run in the child as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TSaveCase& c = GetParam();
    // Measured before any limit is set. Half the size makes the save cross the limit before it is
    // complete; a save that got through would reach exit(0) and fail the expectation of a signal.
    const std::uintmax_t limit = SizeOfSave(c.Exif) / 2;
    const std::string name = Dir.File(c.File);
    test::WriteAll(name, "the old file");
    // The system kills a process that writes past its file-size limit.
    EXPECT_EXIT(
        {
            TSilentSink silent;
            TFImage image(silent);
            Make(image, c.Exif);
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit small{};
            getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &small);
            c.Save(image, name);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(test::ReadAll(name), "the old file");
    EXPECT_EQ(FileCount(Dir.Path()), 1u);
}

TEST_P(SafeSave, AWriteProtectedFileIsKeptAndAReplacedFileKeepsItsPermissions) {
    const TSaveCase& c = GetParam();
    const std::string name = Dir.File(c.File);
    test::WriteAll(name, "read only");
    // Renaming over a file needs write permission on its folder, not on the file, so a save that
    // replaces files that way has to look at the file's own mode to refuse.
    fs::permissions(name, fs::perms::owner_read | fs::perms::group_read);
    TRecordingSink sink;
    TFImage image(sink);
    Make(image, c.Exif);
    EXPECT_EQ(c.Save(image, name), -1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{
                                name + " cannot be saved: the file is write-protected."});
    EXPECT_EQ(test::ReadAll(name), "read only");
    EXPECT_EQ(fs::status(name).permissions(), fs::perms::owner_read | fs::perms::group_read);

    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so permissions
    // that were merely defaulted would show.
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(name, kept);
    ASSERT_EQ(c.Save(image, name), 0);
    EXPECT_NE(test::ReadAll(name), "read only");
    EXPECT_EQ(fs::status(name).permissions(), kept);
    EXPECT_EQ(FileCount(Dir.Path()), 1u);
}

// The last two cases share file name and save call and differ only in Exif. The labels become part
// of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Formats, SafeSave,
    ::testing::Values(
        TSaveCase{"FITS", "a.fit", true, false,
                  [](TFImage& i, const std::string& n) { return i.SaveFITS(n); }},
        TSaveCase{"TIFF", "a.tif", false, false,
                  [](TFImage& i, const std::string& n) { return i.SaveTIFF(n, 0); }},
        TSaveCase{"PNG", "a.png", false, false,
                  [](TFImage& i, const std::string& n) { return i.SaveToFile(n); }},
        TSaveCase{"JPEG", "a.jpg", false, false,
                  [](TFImage& i, const std::string& n) { return i.SaveJPEG(n, 95); }},
        TSaveCase{"JPEGMetadata", "a.jpg", false, true,
                  [](TFImage& i, const std::string& n) { return i.SaveJPEG(n, 95); }}),
    [](const ::testing::TestParamInfo<TSaveCase>& info) { return info.param.Label; });

TEST(SafeSaveNewFile, GetsTheUsualPermissionsAndAMissingFolderIsNamed) {
    test::TTempDir dir;
    TRecordingSink sink;
    TFImage image(sink);
    ASSERT_EQ(image.AllocateGrey(8, 8, 2835, 2835, 16), 0);
    // The umask belongs to the whole process, so it is pinned for the save and then put back. A
    // new file gets 0666 without the bits of 022, which is 0644.
    const mode_t mask = umask(022);
    ASSERT_EQ(image.SaveFITS(dir.File("new.fit")), 0);
    umask(mask);
    EXPECT_EQ(fs::status(dir.File("new.fit")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    const std::string lost = dir.File("no-folder/x.tif");
    EXPECT_EQ(image.SaveTIFF(lost, 0), -1);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{lost + " cannot be saved: " +
                                                     std::strerror(ENOENT) + "."});
}

} // namespace
} // namespace qv
