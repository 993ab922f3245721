// Damaged and hostile files in the window: each opens or is refused with one message naming the
// file and why, at once (a FIFO would keep a reader waiting for ever), and the window stays usable.
#include "MainWindowFixture.h"
#include "core/fimage.h"
#include "support/HostileFiles.h"

#include <filesystem>

using namespace qv;
using namespace qv::test;

namespace {

bool Refused(const std::vector<std::string>& texts, const std::string& name) {
    return texts.size() == 1 && texts[0].rfind(name + " cannot be opened: ", 0) == 0 &&
           texts[0].back() == '.';
}

} // namespace

TEST_F(MainWindowTest, HostileFilesOpenWithOneMessageAndLeaveTheWindowUsable) {
    TfrmMain& w = NewWindow();
    for (const THostileFile& file : HostileFiles()) {
        SCOPED_TRACE(file.Name + ": " + file.Fault);
        const std::string name = Files.File(file.Name);
        WriteAll(name, std::string(file.Bytes.begin(), file.Bytes.end()));
        Messages.Clear();
        w.OpenImage(name);
        if (file.Opens) {
            EXPECT_TRUE(Messages.Texts().empty()) << ::testing::PrintToString(Messages.Texts());
            EXPECT_NE(w.Image()->Dib, nullptr);
        } else {
            EXPECT_TRUE(Refused(Messages.Texts(), name))
                << ::testing::PrintToString(Messages.Texts());
            EXPECT_EQ(w.Image()->Dib, nullptr);
            EXPECT_EQ(Panel(spHint), "Could not open image.");
        }
    }
    std::filesystem::create_directory(Files.File("special"));
    for (const TSpecialInput& input : MakeSpecialInputs(Files.File("special"))) {
        SCOPED_TRACE(input.Fault);
        Messages.Clear();
        w.OpenImage(input.Path);
        EXPECT_TRUE(Refused(Messages.Texts(), input.Path))
            << ::testing::PrintToString(Messages.Texts());
    }
    // Still a working window: a sound file opens after all of that.
    MakeImageFile(TKindFile::Grey16, Files.File("good.fits"), 8, 8);
    Messages.Clear();
    w.OpenImage(Files.File("good.fits"));
    EXPECT_TRUE(Messages.Texts().empty());
    EXPECT_TRUE(w.Action("acnProcessLevels")->isEnabled());
}
