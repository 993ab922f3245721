// libtiff's lines about tags it does not know stay off the terminal once the program quiets it.
#include "core/LibraryMessages.h"
#include "core/fimage.h"
#include "support/TempDir.h"

#include <cstdio>
#include <fcntl.h>
#include <functional>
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

// FreeImage's own TIFF files carry an EXIF directory whose tags libtiff reports one by one.
TEST(LibraryMessages, TiffLoadsWriteNothingOnceQuieted) {
    TTempDir dir;
    const std::string name = dir.File("exif.tif");
    FIBITMAP* dib = FreeImage_Allocate(8, 8, 24);
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, dib, name.c_str(), 0));
    FreeImage_Unload(dib);
    TSilentSink sink;
    auto load = [&] {
        TFImage image(sink);
        EXPECT_GE(image.LoadFromFile(name), 0);
    };
    // The file does make libtiff talk: without that this test would prove nothing.
    ASSERT_NE(StderrOf(dir.File("before.txt"), load).find("TIFFFieldWithTag"), std::string::npos);
    QuietImageLibraries();
    EXPECT_EQ(StderrOf(dir.File("after.txt"), load), "");
}
