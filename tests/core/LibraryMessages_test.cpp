// libtiff's lines about tags it does not know stay off the terminal once the program quiets it.
#include "core/LibraryMessages.h"
#include "core/fimage.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace qv;
using namespace qv::test;

namespace {

// What body writes to file descriptor 2, caught in a file.
std::string StderrOf(const std::string& file, const std::function<void()>& body) {
    std::fflush(stderr);
    const int saved = dup(2);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return ReadAll(file);
}

} // namespace

// FreeImage's own TIFF files carry an EXIF directory whose tags libtiff reports one by one: none
// of that reaches the terminal, and it does not count as damage. A file cut short does: libtiff's
// own words become the reason it is refused, and they too stay off the terminal.
TEST(LibraryMessages, TiffTagLookupsAreSilentAndDamageIsTheReason) {
    TTempDir dir;
    const std::string name = dir.File("exif.tif");
    FIBITMAP* dib = FreeImage_Allocate(64, 64, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, dib, name.c_str(), TIFF_NONE));
    FreeImage_Unload(dib);
    const std::string whole = ReadAll(name);
    const std::string cut = dir.File("cut.tif");
    WriteAll(cut, whole.substr(0, whole.size() / 2));

    TRecordingSink sink;
    int loaded = 0;
    EXPECT_EQ(StderrOf(dir.File("whole.txt"), [&] { loaded = TFImage(sink).LoadFromFile(name); }),
              "");
    EXPECT_GE(loaded, 0);
    EXPECT_TRUE(sink.Texts().empty()) << ::testing::PrintToString(sink.Texts());

    EXPECT_EQ(StderrOf(dir.File("cut.txt"), [&] { loaded = TFImage(sink).LoadFromFile(cut); }), "");
    EXPECT_LT(loaded, 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0].rfind(cut + " cannot be opened: ", 0), 0u) << sink.Texts()[0];
}

// A watch keeps only its own thread's messages, and an inner one takes them from an outer one.
TEST(LibraryMessages, AWatchKeepsItsOwnThreadsMessages) {
    TTempDir dir;
    const std::string cut = dir.File("cut.png");
    FIBITMAP* dib = FreeImage_Allocate(64, 64, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, dib, cut.c_str(), PNG_Z_NO_COMPRESSION));
    FreeImage_Unload(dib);
    WriteAll(cut, ReadAll(cut).substr(0, 4000));
    auto load = [&] {
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, cut.c_str(), 0);
        if (bitmap) FreeImage_Unload(bitmap);
    };
    TLibraryWatch outer;
    {
        TLibraryWatch inner;
        load();
        EXPECT_FALSE(inner.Faults().empty());
    }
    EXPECT_TRUE(outer.Faults().empty());
    std::thread other([&] { StderrOf(dir.File("other.txt"), load); });
    other.join();
    EXPECT_TRUE(outer.Faults().empty());
    load();
    EXPECT_FALSE(outer.Faults().empty());
}
