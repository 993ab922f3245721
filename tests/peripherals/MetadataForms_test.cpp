// The metadata and file views driven through the main window: the IPTC and EXIF views filled from
// a JPEG made here, edited through their controls and written with Update (read back with Exiv2);
// the FITS header view; the file properties.
#include "app/MainWindowFixture.h"
#include "core/ImgData.h"
#include "peripherals/FITSHeaderForm.h"
#include "peripherals/FilePropertiesForm.h"
#include "peripherals/IPTCForm.h"
#include "peripherals/MetadataFiles.h"
#include "peripherals/MetadataForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <fstream>

using namespace qv;
using namespace qv::test;
namespace fs = std::filesystem;

namespace {

// OpenFullJpeg records the file's bytes and time in Before and OldTime just before the window
// opens it, so that a test can tell what Update changed. Tests that make their own files leave
// these members unset.
class MetadataFormsTest : public MainWindowTest {
protected:
    // A JPEG with EXIF, IPTC and a comment, its time set a year back, open in a new window.
    TfrmMain& OpenFullJpeg() {
        Jpeg = Files.File("m31.jpg");
        MakeJpeg(Jpeg);
        // Each Put call reads the metadata already in the file and replaces only its own kind, so
        // the three add up.
        PutExif(Jpeg);
        PutIptc(Jpeg);
        PutComment(Jpeg, "First light");
        // The time is set after the last Put call, since each of them rewrites the file. A whole
        // year makes a new write date plainly later than OldTime.
        OldTime = fs::last_write_time(Jpeg) - std::chrono::hours(24 * 365);
        fs::last_write_time(Jpeg, OldTime);
        Before = ReadAll(Jpeg);
        TfrmMain& w = NewWindow();
        w.OpenImage(Jpeg);
        return w;
    }
    // Shows a view through its command and runs act on it while it is open; then OK.
    template <class T> void WithView(const char* action, std::function<void(T*)> act) {
        // Without this flag a view that never opens would pass unnoticed, because the expectations
        // inside act would not run.
        bool shown = false;
        // The callback is registered before the action is triggered and refers to locals, so it
        // has to run before WithView returns. A failed ASSERT in act leaves only act; OK is still
        // clicked.
        WhenShown<T>([&](T* view) {
            shown = true;
            act(view);
            view->btnOK->click();
        });
        Window->Action(action)->trigger();
        EXPECT_TRUE(shown) << action;
    }
    // Joins the two columns of each top-level row with a bar: a blank row becomes "|", and a title
    // without a value ends in "|".
    static QStringList Rows(QTreeWidget* list) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
        return rows;
    }

    std::string Jpeg;
    std::string Before;
    fs::file_time_type OldTime;
};

} // namespace

TEST_F(MetadataFormsTest, IptcViewShowsTheFieldsAndUpdateWritesTheEditsIntoTheFile) {
    OpenFullJpeg();
    WithView<TfrmIPTC>("acnViewIPTC", [&](TfrmIPTC* view) {
        EXPECT_EQ(view->windowTitle(), "IPTC Data");
        EXPECT_EQ(view->edtYear->text(), "2003");
        EXPECT_EQ(view->edtMonth->text(), "04");
        EXPECT_EQ(view->edtDay->text(), "15");
        // Each Keywords entry of the file takes one line here; on Update the three lines set below
        // become three entries.
        EXPECT_EQ(view->memKeywords->toPlainText(), "M31\nGalaxy");
        EXPECT_EQ(view->memCaption->toPlainText(), "Andromeda galaxy\nfrom the roof");
        EXPECT_EQ(view->edtCity->text(), "Tucson");
        EXPECT_TRUE(view->edtHeadline->text().isEmpty());
        EXPECT_TRUE(view->chkKeepDate->isChecked());

        QTest::keyClicks(view->edtHeadline, "Great nebula");
        view->memKeywords->setPlainText("M31\nGalaxy\nLocal Group");
        // An emptied field is to vanish from the file, not to stay as an empty entry: Values must
        // find none.
        view->edtCity->clear();
        QTest::keyClicks(view->edtCountry, "Österreich");
        view->btnUpdate->click();
    });
    EXPECT_TRUE(Messages.Messages().empty());

    const TReadBack file(Jpeg);
    EXPECT_EQ(file.Values("Iptc.Application2.Headline"), std::vector<std::string>{"Great nebula"});
    EXPECT_EQ(file.Values("Iptc.Application2.Keywords"),
              (std::vector<std::string>{"M31", "Galaxy", "Local Group"}));
    EXPECT_EQ(file.Values("Iptc.Application2.CountryName"), std::vector<std::string>{"Österreich"});
    EXPECT_TRUE(file.Values("Iptc.Application2.City").empty());
    EXPECT_EQ(file.Values("Iptc.Application2.Caption"),
              std::vector<std::string>{"Andromeda galaxy\nfrom the roof"});
    // The date went back as it came: the eight digits of the stored form.
    TimgData fromFile;
    // TimgData is used for the date because Values would give Exiv2's formatted text and not the
    // stored digits.
    fromFile.ReadFile(Jpeg);
    EXPECT_EQ(fromFile.Iptc("DateCreated"), "20030415");
    EXPECT_EQ(file.Comment, "First light");
    // Metadata sits in segments before the scan, so their sizes may change while the coded pixels
    // must stay byte for byte the same.
    EXPECT_EQ(ScanData(ReadAll(Jpeg)), ScanData(Before));
    // chkKeepDate was left checked, so the time must be exactly the old one although the file was
    // rewritten.
    EXPECT_EQ(fs::last_write_time(Jpeg), OldTime);

    // The image's metadata is the edited one: the view fills again with the new fields.
    WithView<TfrmIPTC>("acnViewIPTC", [&](TfrmIPTC* view) {
        EXPECT_EQ(view->edtHeadline->text(), "Great nebula");
        EXPECT_TRUE(view->edtCity->text().isEmpty());
    });
}

TEST_F(MetadataFormsTest, ExifViewListsStandardThenMakerTagsAndUpdatesTheComment) {
    OpenFullJpeg();
    WithView<TfrmMetaData>("acnViewEXIF", [&](TfrmMetaData* view) {
        EXPECT_EQ(view->windowTitle(), "EXIF Data");
        const QStringList rows = Rows(view->lstData);
        const auto separator = rows.indexOf(QStringLiteral("--- Maker Specific Data ---|"));
        // indexOf gives -1 for a missing title, so this has to stop before the index is used.
        // Above 1 there is room for at least one tag row and the blank row.
        ASSERT_GT(separator, 1);
        EXPECT_EQ(rows[separator - 1], "|");
        EXPECT_EQ(rows[separator + 1], "|");
        const auto model = rows.indexOf(QRegularExpression(".*\\|Canon EOS Test"));
        const auto owner = rows.indexOf(QRegularExpression(".*\\|Vera Rubin"));
        // A missing model would be -1 and still pass the next check; the owner needs no such test,
        // since -1 is not above separator + 1.
        EXPECT_GE(model, 0);
        EXPECT_LT(model, separator);
        EXPECT_GT(owner, separator + 1);
        EXPECT_EQ(view->memComments->toPlainText(), "First light");

        view->memComments->setPlainText("Second light\nthin clouds");
        // Unchecked, Update lets the file take a new date, which is compared with OldTime below.
        view->chkKeepDate->setChecked(false);
        view->btnUpdate->click();
    });
    EXPECT_TRUE(Messages.Messages().empty());
    const TReadBack file(Jpeg);
    EXPECT_EQ(file.Comment, "Second light\nthin clouds");
    // Only the comment was edited; the maker note and the IPTC fields must survive the rewrite.
    EXPECT_EQ(file.ExifText("Exif.Canon.OwnerName"), "Vera Rubin");
    EXPECT_EQ(file.Values("Iptc.Application2.City"), std::vector<std::string>{"Tucson"});
    EXPECT_EQ(ScanData(ReadAll(Jpeg)), ScanData(Before));
    EXPECT_GT(fs::last_write_time(Jpeg), OldTime);
    // The image is not opened again between the views, so this checks that Update also refreshed
    // what the view is filled from.
    WithView<TfrmMetaData>("acnViewEXIF", [&](TfrmMetaData* view) {
        EXPECT_EQ(view->memComments->toPlainText(), "Second light\nthin clouds");
    });
}

// Without EXIF the view stays empty even when the file has a comment; an image that did not come
// from a JPEG shows empty views, and Update reports that its file cannot take them, leaving it.
TEST_F(MetadataFormsTest, ViewsOfImagesWithoutMetadataAreEmptyAndUpdateLeavesOtherFiles) {
    const std::string plain = Files.File("plain.jpg");
    MakeJpeg(plain);
    PutComment(plain, "a comment");
    TfrmMain& w = NewWindow();
    w.OpenImage(plain);
    WithView<TfrmMetaData>("acnViewEXIF", [&](TfrmMetaData* view) {
        EXPECT_EQ(view->lstData->topLevelItemCount(), 0);
        EXPECT_TRUE(view->memComments->toPlainText().isEmpty());
    });

    const std::string png = Files.File("colour.png");
    MakeImageFile(TKindFile::RGB24, png, 24, 16);
    const std::string before = ReadAll(png);
    w.OpenImage(png);
    WithView<TfrmIPTC>("acnViewIPTC", [&](TfrmIPTC* view) {
        EXPECT_TRUE(view->edtCity->text().isEmpty());
        EXPECT_TRUE(view->edtYear->text().isEmpty());
        view->edtCity->setText("Nowhere");
        view->btnUpdate->click();
    });
    WithView<TfrmMetaData>("acnViewEXIF", [&](TfrmMetaData* view) {
        EXPECT_EQ(view->lstData->topLevelItemCount(), 0);
        view->memComments->setPlainText("lost");
        view->btnUpdate->click();
    });
    // One refusal comes from each view's Update, so the same text is expected twice.
    const std::string refusal = png + " is not a JPEG file.";
    EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_EQ(ReadAll(png), before);
}

// A FITS file whose header has COMMENT and HISTORY cards among the keywords.
TEST_F(MetadataFormsTest, FitsHeaderViewShowsEveryCardInAFixedPitchFont) {
    std::vector<std::string> cards = {
        "SIMPLE  =                    T", "BITPIX  =                   16",
        "NAXIS   =                    2", "NAXIS1  =                    4",
        "NAXIS2  =                    3", "COMMENT Taken through thin cirrus",
        "HISTORY Dark frame subtracted",  "HISTORY Flat field applied",
        "OBJECT  = 'M 42    '",           "END",
    };
    std::string bytes;
    // The cards are padded in place, by reference, because the view's rows are later compared with
    // the full 80 characters.
    for (std::string& card : cards) {
        card.resize(80, ' ');
        bytes += card;
    }
    // A FITS header fills whole blocks of 2880 bytes: the ten cards take 800, and spaces fill the
    // rest.
    bytes.resize(2880, ' ');
    // 4 x 3 pixels of 16 bits make 24 bytes; zeros then fill the second block, to 5760 in all.
    bytes += std::string(4 * 3 * 2, '\x01');
    bytes.resize(2 * 2880, '\0');
    const std::string name = Files.File("orion.fit");
    WriteAll(name, bytes);
    TfrmMain& w = NewWindow();
    w.OpenImage(name);
    ASSERT_TRUE(Messages.Messages().empty());

    WithView<TfrmFITSHeader>("acnViewFITSHeader", [&](TfrmFITSHeader* view) {
        EXPECT_EQ(view->windowTitle(), "FITS Header");
        // Ten rows, END included and the blank padding not. ASSERT, because cards[i] below relies
        // on the counts being equal.
        ASSERT_EQ(view->lstHeader->count(), static_cast<int>(cards.size()));
        for (int i = 0; i < view->lstHeader->count(); ++i)
            EXPECT_EQ(view->lstHeader->item(i)->text().toStdString(), cards[i]);
        // QFontInfo describes the font really in use, which can differ from the one the widget
        // asked for.
        EXPECT_TRUE(QFontInfo(view->lstHeader->font()).fixedPitch());
        EXPECT_EQ(view->lstHeader->font().pixelSize(), 11);
    });
}

TEST_F(MetadataFormsTest, PropertiesShowTheFilesFacts) {
    // A JPEG padded with zeros after its end to 1536 bytes; a second one read-only and hidden.
    const std::string visible = Files.File("frame.jpg"), hidden = Files.File(".frame.jpg");
    MakeJpeg(visible);
    std::string bytes = ReadAll(visible);
    // For a larger file, resize would cut it short instead of padding it. The size is chosen so
    // that 1536 / 1024 is exactly 1.5.
    ASSERT_LT(bytes.size(), 1536u);
    bytes.resize(1536, '\0');
    WriteAll(visible, bytes);
    WriteAll(hidden, bytes);
    // All three write bits go, which makes the file read-only; it counts as hidden by the leading
    // dot of its name.
    fs::permissions(hidden,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string folder = Files.Path().string() + "/";

    const struct {
        const std::string& Name;
        bool ReadOnly;
        bool Hidden;
    } cases[] = {{visible, false, false}, {hidden, true, true}};
    TfrmMain& w = NewWindow();
    for (const auto& c : cases) {
        w.OpenImage(c.Name);
        const QString file = QString::fromStdString(fs::path(c.Name).filename().string());
        // The expected text is taken from the file itself in the system's short format, so it
        // holds under any locale.
        const QString modified = QLocale::system().toString(
            QFileInfo(QString::fromStdString(c.Name)).lastModified(), QLocale::ShortFormat);
        WithView<TfrmFileProperties>("acnFileProperties", [&](TfrmFileProperties* view) {
            EXPECT_EQ(view->windowTitle(), file + " Properties");
            EXPECT_EQ(view->lblName->text(), file);
            EXPECT_EQ(view->lblLocation->text().toStdString(), folder);
            EXPECT_EQ(view->lblSize->text(), "1.5KB (1536 bytes)");
            EXPECT_EQ(view->lblModified->text(), modified);
            EXPECT_NE(view->lblCreated->text(), "---");
            EXPECT_NE(view->lblAccessed->text(), "---");
            EXPECT_FALSE(view->lblType->text().isEmpty());
            EXPECT_NE(view->lblType->text(), "---");
            EXPECT_FALSE(view->Image1->pixmap().isNull());
            EXPECT_EQ(view->chkReadOnly->isChecked(), c.ReadOnly);
            EXPECT_EQ(view->chkHidden->isChecked(), c.Hidden);
            EXPECT_FALSE(view->chkArchive->isChecked());
            EXPECT_FALSE(view->chkSystem->isChecked());
        });
    }
    EXPECT_TRUE(Messages.Messages().empty());
}
