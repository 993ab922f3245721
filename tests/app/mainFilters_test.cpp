// The neighbourhood filters from the main window's menus, through their real dialogs: each result
// is what the core routine gives for the same planes, and Undo brings the image back. The custom
// filter's kernels outlive the window that stored them; a kernel that cannot be used is refused.
#include "MainWindowFixture.h"
#include "core/ThreadHelper.h"
#include "filters/AdaptiveFilterForm.h"
#include "filters/ConvFilterForm.h"
#include "filters/CustomFilterForm.h"
#include "filters/CustomKernels.h"
#include "filters/UnsharpMaskForm.h"
#include "view/KivSpin.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Every pixel as the image stores it.
std::vector<std::uint32_t> Pixels(const TFImage& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            TRGB16 c;
            image.GetRGB(x, y, c);
            out.push_back(image.IsGrey ? static_cast<std::uint32_t>(image.GetValue(x, y))
                                       : c.Red ^ c.Green << 8 ^ c.Blue << 16);
        }
    return out;
}

class MainFiltersTest : public MainWindowTest {
protected:
    // The image file name opened as the window's image.
    TfrmMain& Open(TKindFile kind, const char* name) {
        FName = Files.File(name);
        return OpenKind(kind, name);
    }
    // What run gives over the planes of the image as it is now, written back as a command does.
    template <class TRun> std::vector<std::uint32_t> Expected(TRun&& run) {
        const TImageFacts facts = FactsOf(*Window->Image());
        TSilentSink sink;
        TFImage image(sink);
        EXPECT_GE(image.LoadFromFile(FName), 0);
        TDataContainer grey(facts.IsGrey() ? facts.Width : 0, facts.IsGrey() ? facts.Height : 0);
        TDataContainerRGB colour(facts.IsGrey() ? 0 : facts.Width,
                                 facts.IsGrey() ? 0 : facts.Height);
        TDataContainer* g = facts.IsGrey() ? &grey : nullptr;
        TDataContainerRGB* c = facts.IsGrey() ? nullptr : &colour;
        ImageToPlanes(*Window->Image(), g, c);
        EXPECT_TRUE(run(facts, g, c));
        if (g)
            PlaneToImage(image, grey);
        else
            PlanesToImage(image, colour);
        return Pixels(image);
    }
    void UndoRestores(const std::vector<std::uint32_t>& before) {
        ASSERT_TRUE(Window->Action("acnEditUndo")->isEnabled());
        Window->Action("acnEditUndo")->trigger();
        EXPECT_EQ(Pixels(*Window->Image()), before);
        Window->SetModified(false);
    }
    std::string FName;
};

void SetKernel(TfrmCustomFilter* d, const TKernel& kernel) {
    for (std::size_t i = 0; i < kernel.size(); ++i)
        d->edt[i]->SetValue(kernel[i]);
}

TKernel KernelOf(TfrmCustomFilter* d) {
    TKernel kernel;
    for (std::size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = static_cast<float>(d->edt[i]->Value());
    return kernel;
}

// A built-in kernel chosen in the list is the one applied, on grey and on colour.
TEST_F(MainFiltersTest, ConvolutionFilterAppliesTheChosenBuiltInKernel) {
    const std::pair<TKindFile, const char*> files[] = {{TKindFile::Grey16, "grey.tif"},
                                                       {TKindFile::RGB48, "colour.tif"}};
    for (const auto& [kind, name] : files)
        for (const int item : {8, 3}) {
            TfrmMain& w = Open(kind, name);
            const auto before = Pixels(*w.Image());
            const TConvolutionParams params{
                BuiltInKernels()[static_cast<std::size_t>(item)].Weights};
            const auto expected = Expected([&](const TImageFacts& f, auto* g, auto* c) {
                return RunConvolution(params, f, g, c, TProgress());
            });
            int initialRow = -1;
            WhenShown<TfrmFilter>([&](TfrmFilter* d) {
                initialRow = d->lstFilters->currentRow();
                d->lstFilters->setCurrentRow(item);
                d->btnOK->click();
            });
            w.Action("acnProcessConvolutionFilter")->trigger();
            EXPECT_EQ(initialRow, 0);
            EXPECT_EQ(Pixels(*w.Image()), expected) << name << " item " << item;
            EXPECT_NE(expected, before);
            UndoRestores(before);
        }
}

// A kernel typed and added is in the settings store; a new window's dialog lists it, loads it into
// the grid and applies it. Ten kernels disable Add; deleting one enables it again.
TEST_F(MainFiltersTest, CustomKernelIsStoredReadBackByANewWindowAndApplied) {
    TKernel ridge{};
    ridge[7] = -1.5f, ridge[12] = 4, ridge[17] = -1.25f, ridge[24] = 0.5f;
    TfrmMain& first = Open(TKindFile::Grey16, "grey.tif");
    QStringList listed;
    bool addAfterTen = true, addAfterDelete = false;
    WhenShown<TfrmCustomFilter>([&](TfrmCustomFilter* d) {
        SetKernel(d, ridge);
        d->edtFilterName->setText(QStringLiteral("Ridge"));
        d->btnAdd->click();
        EXPECT_TRUE(d->edtFilterName->text().isEmpty());
        // K1 twice: the second replaces the first, so ten names fill the list.
        for (const int i : {1, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
            d->edtFilterName->setText(QStringLiteral("K%1").arg(i));
            d->btnAdd->click();
        }
        addAfterTen = d->btnAdd->isEnabled();
        d->lstFilters->setCurrentRow(d->lstFilters->row(
            d->lstFilters->findItems(QStringLiteral("K1"), Qt::MatchExactly).value(0)));
        d->btnDelete->click();
        addAfterDelete = d->btnAdd->isEnabled();
        for (int i = 0; i < d->lstFilters->count(); ++i)
            listed << d->lstFilters->item(i)->text();
        d->btnCancel->click();
    });
    first.Action("acnProcessCustomFilter")->trigger();
    EXPECT_FALSE(addAfterTen);
    EXPECT_TRUE(addAfterDelete);
    EXPECT_EQ(listed.size(), 9);
    EXPECT_TRUE(listed.contains(QStringLiteral("Ridge")));

    {
        const auto stored = WindowSettings(QStringLiteral("CustomFilters/Ridge"));
        EXPECT_EQ(stored->value(QStringLiteral("Name")).toString(), QStringLiteral("Ridge"));
        EXPECT_EQ(stored->value(QStringLiteral("Filter")).toString().toStdString(),
                  KernelText(ridge));
    }

    TfrmMain& second = Open(TKindFile::Grey16, "grey.tif");
    const auto before = Pixels(*second.Image());
    const auto expected = Expected([&](const TImageFacts& f, auto* g, auto* c) {
        return RunConvolution({ridge}, f, g, c, TProgress());
    });
    TKernel loaded{};
    WhenShown<TfrmCustomFilter>([&](TfrmCustomFilter* d) {
        const auto found = d->lstFilters->findItems(QStringLiteral("Ridge"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        d->lstFilters->setCurrentItem(found[0]);
        emit d->lstFilters->itemClicked(found[0]);
        loaded = KernelOf(d);
        d->btnOK->click();
    });
    second.Action("acnProcessCustomFilter")->trigger();
    EXPECT_EQ(loaded, ridge);
    EXPECT_EQ(Pixels(*second.Image()), expected);
    EXPECT_NE(expected, before);
    UndoRestores(before);
}

// Weights whose single-precision sum is a rounding residue of 0: OK and Add show why and change
// nothing; the dialog stays open for another kernel.
TEST_F(MainFiltersTest, CustomKernelThatSumsToAResidueIsRefusedWithItsReason) {
    TfrmMain& w = Open(TKindFile::RGB24, "colour.png");
    const auto before = Pixels(*w.Image());
    TKernel residue{};
    residue[0] = 0.3f, residue[1] = 0.6f, residue[2] = -0.9f;
    const std::string reason = KernelProblem(residue);
    ASSERT_FALSE(reason.empty());
    bool stillOpen = false, okEnabled = false;
    int listedAfterAdd = -1;
    WhenShown<TfrmCustomFilter>([&](TfrmCustomFilter* d) {
        SetKernel(d, residue);
        d->btnOK->click();
        stillOpen = d->isVisible();
        okEnabled = d->btnOK->isEnabled();
        d->edtFilterName->setText(QStringLiteral("Residue"));
        d->btnAdd->click();
        listedAfterAdd = d->lstFilters->count();
        d->btnCancel->click();
    });
    w.Action("acnProcessCustomFilter")->trigger();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(listedAfterAdd, 0);
    EXPECT_EQ(Messages.Texts(), (std::vector<std::string>{reason, reason}));
    EXPECT_EQ(Pixels(*w.Image()), before);
}

TEST_F(MainFiltersTest, AdaptiveFilterAppliesAndLeavesAOneValuedGreyImageSaidSo) {
    TfrmMain& w = Open(TKindFile::RGB24, "colour.png");
    const auto before = Pixels(*w.Image());
    const TDWMTMParams params{32, 0.5f}; // the start of sigma for colour: 128 / 4
    const auto expected = Expected([&](const TImageFacts& f, auto* g, auto* c) {
        return RunDWMTM(params, f, g, c, TProgress());
    });
    TDWMTMParams shown;
    WhenShown<TfrmAdaptiveFilter>([&](TfrmAdaptiveFilter* d) {
        d->Threshold.Spin->setText(QStringLiteral("0.5"));
        shown = d->Params();
        d->btnOK->click();
    });
    w.Action("acnProcessAdaptive")->trigger();
    EXPECT_EQ(shown, params);
    EXPECT_EQ(Pixels(*w.Image()), expected);
    EXPECT_NE(expected, before);
    UndoRestores(before);

    const std::string flat = Files.File("flat.fits");
    {
        TSilentSink sink;
        TFImage image(sink);
        ASSERT_EQ(image.AllocateGrey(9, 7, 0, 0, 16), 0);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                image.SetGrey16(x, y, 500);
        ASSERT_EQ(image.SaveFITS(flat), 0);
    }
    NewWindow().OpenImage(flat);
    // A flat image keeps its level.
    const auto flatBefore = Pixels(*Window->Image());
    WhenShown<TfrmAdaptiveFilter>([&](TfrmAdaptiveFilter* d) { d->btnOK->click(); });
    Window->Action("acnProcessAdaptive")->trigger();
    EXPECT_EQ(Pixels(*Window->Image()), flatBefore);
}

// The dialog opens on the defaults the batch uses too. A new radius shows the busy cursor until
// the preview has its blur; a new amount alone keeps the blur and shows none. OK applies what the
// core routine gives.
TEST_F(MainFiltersTest, UnsharpMaskKeepsItsBlurForANewAmountAndApplies) {
    TfrmMain& w = Open(TKindFile::RGB24, "colour.png");
    const auto before = Pixels(*w.Image());
    const TUnsharpParams params{3, 4};
    const auto expected = Expected([&](const TImageFacts& f, auto* g, auto* c) {
        return RunUnsharpMask(params, f, g, c, TProgress());
    });
    bool busyAfterRadius = false, blurDone = false, busyAfterAmount = true;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    TUnsharpParams opened{0, 0};
    long double spinDefault = -1;
    WhenShown<TfrmUnsharpMask>([&](TfrmUnsharpMask* d) {
        opened = d->Params();
        spinDefault = d->Sharpen.Spin->DefaultValue();
        EXPECT_TRUE(QTest::qWaitFor([d] { return !d->Blurring(); }));
        d->Blur.Track->setValue(3);
        busyAfterRadius = d->Blurring();
        cursor = d->Blur.Track->cursor().shape();
        blurDone = QTest::qWaitFor([d] { return !d->Blurring(); });
        d->Sharpen.Track->setValue(4);
        busyAfterAmount = d->Blurring();
        d->btnOK->click();
    });
    w.Action("acnProcessUnsharpMask")->trigger();
    EXPECT_EQ(opened, TUnsharpParams{});
    EXPECT_EQ(spinDefault, TUnsharpParams{}.Amount);
    EXPECT_TRUE(busyAfterRadius);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_TRUE(blurDone);
    EXPECT_FALSE(busyAfterAmount);
    EXPECT_EQ(Pixels(*w.Image()), expected);
    EXPECT_NE(expected, before);
    UndoRestores(before);
}

} // namespace
