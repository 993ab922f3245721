// The batch program against the window: every command of the recipe table, run by the window's
// own session on the opened image (its worker, write-back and display range), saved by the
// window, gives the same samples, word for word, as quorvel-batch's run of the same line on the
// same file. And the window's recorder: a dialog's OK records its line in the image's HISTORY
// and in the recipe Save Recipe writes; Undo takes it back.
#include "MainWindowFixture.h"
#include "adjust/BriConSession.h"
#include "adjust/DDP.h"
#include "adjust/Gamma.h"
#include "adjust/HistEqCommand.h"
#include "adjust/Levels.h"
#include "adjust/PixelMath.h"
#include "adjust/QtDispatcher.h"
#include "app/MainAdjustHost.h"
#include "batch/BatchRun.h"
#include "support/ImageSamples.h"
#include "core/FITSHistory.h"
#include "deconv/DeconvSession.h"
#include "filters/ConvCommand.h"
#include "filters/DWMTMCommand.h"
#include "filters/FrequencyCommand.h"
#include "filters/MedianCommand.h"
#include "filters/MedianFilterForm.h"
#include "filters/UnsharpCommand.h"
#include "geometry/Resize.h"
#include "geometry/Rotate.h"
#include "geometry/SizeChange.h"
#include "recipe/Recipe.h"
#include "recipe/RecipeTyped.h"
#include "stack/CalibrateForm.h"
#include "tone/ColBalance.h"
#include "tone/Curves.h"
#include "tone/HSI.h"
#include "view/KivSpin.h"
#include "wavelets/WaveletCommand.h"

#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <map>
#include <tuple>

using namespace qv;
using namespace qv::test;

namespace {

// The step's record on the window's image, as the batch program resolves it.
template <class P> P RecordOf(TfrmMain& w, const TRecipeStep& step) {
    // The cast is to a reference, so a step whose command was made for another parameter type
    // throws std::bad_cast here instead of giving a null. The facts come from the image as it is
    // at this moment, so call this before the command changes it.
    return dynamic_cast<const TTypedCommand<P>&>(*step.Command)
        .Record(step.Values, FactsOf(*w.Image()));
}

// The window's parts a command's session talks to.
struct TWindowSide {
    // The dispatcher takes the address of Receiver, so Receiver must stay declared above it:
    // members are built in declaration order and destroyed in reverse, which keeps the receiver
    // alive for the dispatcher's whole life.
    explicit TWindowSide(TfrmMain& w) : Host(w), Dispatcher(&Receiver) {}
    TMainAdjustHost Host;
    QObject Receiver;
    TQtDispatcher Dispatcher;
};

// The flag comes by reference because the message handler sets it while qWaitFor runs the event
// loop; a copy would stay false. After two minutes the wait gives up and returns false, which the
// callers turn into a test failure.
bool Wait(const bool& ended) {
    return QTest::qWaitFor([&] { return ended; }, 120000);
}

// Show, Ok, wait, Close is the order a dialog would produce. The function returns void because the
// ASSERT macros need it; a failed one leaves this function, not the test that called it.
template <class P, TMakeProcess<P> Make> void SessionRun(TfrmMain& w, const P& params) {
    TWindowSide side(w);
    TAdjustSessionOf<P, Make> session(side.Host, side.Dispatcher, 0x70);
    bool ended = false;
    // Once ended is true the || no longer calls HandleMessage, so a later message can neither
    // reach the finished session nor set the flag back to false.
    side.Dispatcher.SetHandler(
        [&](int message, std::uintptr_t) { ended = ended || session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    ASSERT_TRUE(session.Ok(params));
    ASSERT_TRUE(Wait(ended));
    session.Close(true);
    // The handler holds references to session and ended, both destroyed before side, so it is
    // removed while they still exist.
    side.Dispatcher.SetHandler(nullptr);
}

// The template arguments tie a parameter type to its process maker, and what remains is the plain
// signature TWindowRun, so an instantiation can stand in the table as a function pointer.
template <class P, TMakeProcess<P> Make> void Session(TfrmMain& w, const TRecipeStep& step) {
    SessionRun<P, Make>(w, RecordOf<P>(w, step));
}

// Wavelets: the layers decomposed as the dialog does when it opens, then the session.
void Wavelets(TfrmMain& w, const TRecipeStep& step) {
    TWindowSide side(w);
    TWaveletDecomposition decomposition;
    // The decomposition runs to its end on the test's own thread, with an empty progress object,
    // so no message has to be waited for before the layers are used.
    ASSERT_TRUE(decomposition.Prepare(side.Host));
    ASSERT_TRUE(decomposition.Run(TProgress()));
    TWaveletParams params = RecordOf<TWaveletParams>(w, step);
    // The layers are put into the record after it is resolved from the line. The decomposition is
    // a local of this function and so outlives the session that works with them.
    params.Layers = decomposition.Layers();
    SessionRun<TWaveletParams, MakeWaveletProcess>(w, params);
}

// Brightness and contrast have a session class of their own, with StartApply in place of Ok, so
// SessionRun cannot serve; the handler and the wait follow the same pattern.
void BriCon(TfrmMain& w, const TRecipeStep& step) {
    TWindowSide side(w);
    TBriConSession session(side.Host, side.Dispatcher);
    bool ended = false;
    side.Dispatcher.SetHandler(
        [&](int message, std::uintptr_t) { ended = ended || session.HandleMessage(message); });
    ASSERT_TRUE(session.Show());
    session.StartApply(RecordOf<TBriConParams>(w, step));
    ASSERT_TRUE(Wait(ended));
    session.Close();
    side.Dispatcher.SetHandler(nullptr);
}

template <TDeconvMethod Method> void Deconv(TfrmMain& w, const TRecipeStep& step) {
    TWindowSide side(w);
    TDeconvSession session(side.Host, side.Dispatcher, Method);
    bool ended = false;
    side.Dispatcher.SetHandler([&](int message, std::uintptr_t) {
        // HandleMessage returns an outcome here, not a bool, and Applied alone ends the wait. A
        // run that ends in another way shows up as the timeout in Wait.
        ended = ended || session.HandleMessage(message) == TDeconvSession::TOutcome::Applied;
    });
    session.Show();
    ASSERT_TRUE(session.StartRun(RecordOf<TDeconvParams>(w, step)));
    ASSERT_TRUE(Wait(ended));
    side.Dispatcher.SetHandler(nullptr);
}

// Make turns the resolved record into the size change to run. Unlike the sessions there is no
// handler and no wait: the test saves the image straight after this call, so the new size must be
// in place when RunSizeChange returns.
template <class P, TSizeChange (*Make)(const P&)>
void SizeChange(TfrmMain& w, const TRecipeStep& step) {
    TWindowSide side(w);
    ASSERT_TRUE(RunSizeChange(side.Host, side.Dispatcher, Make(RecordOf<P>(w, step))));
}

// Calibrate: its dialog given the line's frames, then OK; the window records the same line.
void Calibrate(TfrmMain& w, const TRecipeStep& step) {
    // The answer to the dialog is set up before the action is triggered, because the lines after
    // trigger() already expect the command to be recorded. The lambda keeps its own copy of the
    // parameters.
    const TCalibrateParams params = RecordOf<TCalibrateParams>(w, step);
    WhenShown<TfrmCalibrate>([params](TfrmCalibrate* d) {
        for (auto [chk, edt, used, file] :
             {std::tuple{d->chkDark, d->edtDark, params.Dark, params.DarkFile},
              std::tuple{d->chkBias, d->edtBias, params.Bias, params.BiasFile},
              std::tuple{d->chkFlat, d->edtFlat, params.Flat, params.FlatFile}}) {
            // The box is set to false as well as to true, so what the dialog shows when it opens
            // has no influence on which frames are used.
            chk->setChecked(used);
            edt->setText(QString::fromStdString(file));
        }
        d->btnOK->click();
    });
    // Taken before the trigger: the line must be resolved against the image the command started
    // from, not against the calibrated one.
    const TImageFacts facts = FactsOf(*w.Image());
    w.Action("acnImageCalibrate")->trigger();
    ASSERT_FALSE(w.RecordedCommands().empty());
    // The recorder holds the resolved line, so the step is resolved before it is formatted; the
    // text of the case itself may leave values out.
    EXPECT_EQ(w.RecordedCommands().back(), FormatRecipeLine(ResolvedStep(step, facts)));
}

using TWindowRun = void (*)(TfrmMain&, const TRecipeStep&);
// Looked up by the command's name with at(), so a case for a command without an entry throws
// instead of being skipped. Two names may share a runner, as convolution and custom-filter do,
// because they differ in the line and not in the process.
const std::map<std::string_view, TWindowRun> WindowRuns = {
    {"brightness-contrast", &BriCon},
    {"gamma", &Session<TGammaParams, MakeGammaProcess>},
    {"levels", &Session<TLevelsParams, MakeLevelsProcess>},
    {"curves", &Session<TCurvesParams, MakeCurvesProcess>},
    {"hsi", &Session<THSIParams, MakeHSIProcess>},
    {"color-balance", &Session<TColBalanceParams, MakeColBalanceProcess>},
    {"histogram-equalization", &Session<THistEqParams, MakeHistEqProcess>},
    {"pixel-math", &Session<TPixelMathParams, MakePixelMathProcess>},
    {"ddp", &Session<TDDPParams, MakeDDPProcess>},
    {"median", &Session<TMedianParams, MakeMedianProcess>},
    {"convolution", &Session<TConvolutionParams, MakeConvolutionProcess>},
    {"custom-filter", &Session<TConvolutionParams, MakeConvolutionProcess>},
    {"adaptive", &Session<TDWMTMParams, MakeDWMTMProcess>},
    {"unsharp-mask", &Session<TUnsharpParams, MakeUnsharpProcess>},
    {"fft-filter", &Session<TFFTFilterParams, MakeFFTFilterProcess>},
    {"homomorphic", &Session<THomFilterParams, MakeHomFilterProcess>},
    {"wavelet", &Wavelets},
    {"maximum-entropy", &Deconv<TDeconvMethod::MaximumEntropy>},
    {"lucy-richardson", &Deconv<TDeconvMethod::LucyRichardson>},
    {"van-cittert", &Deconv<TDeconvMethod::VanCittert>},
    {"resize", &SizeChange<TResizeParams, ResizeCommand>},
    {"rotate", &SizeChange<TRotateParams, RotateCommand>},
    {"calibrate", &Calibrate},
};

// Line is the recipe text before {dir} is filled in; Kind picks the image to open and, through
// grey or colour, the file formats used for saving.
struct TCase {
    const char* Line;
    TKindFile Kind;
};
// Every command once, on kinds that exercise its grey and colour paths between them.
const TCase Cases[] = {
    {"brightness-contrast 20:30", TKindFile::Grey16},
    {"brightness-contrast -10:40", TKindFile::RGB24},
    {"gamma 0.8", TKindFile::Grey16},
    {"levels 1000:60000:0:65535", TKindFile::Grey16},
    {"curves red=0,10,128,200,255,255", TKindFile::RGB24},
    {"hsi 30:20:-10", TKindFile::RGB24},
    {"color-balance 10:-20:5", TKindFile::RGB48},
    {"histogram-equalization", TKindFile::Grey16},
    {"pixel-math multiply:1.5", TKindFile::Grey32},
    {"ddp 2000:100:1.5:5", TKindFile::Grey16},
    {"median 5", TKindFile::Grey16},
    {"median 3:mean", TKindFile::RGB24},
    {"convolution kernel=0,0,0,0,0,0,1,2,1,0,0,2,4,2,0,0,1,2,1,0,0,0,0,0,0", TKindFile::Grey16},
    {"custom-filter kernel=0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0",
     TKindFile::RGB24},
    {"adaptive 300:1.5", TKindFile::Grey16},
    {"unsharp-mask 2:3", TKindFile::Grey16},
    {"fft-filter butterworth-lowpass:20:1:2", TKindFile::Grey16},
    {"homomorphic 5:no", TKindFile::RGB24},
    {"wavelet 1,3,1,1,1", TKindFile::RGB24},
    {"maximum-entropy gaussian:1.5:2.5:3", TKindFile::Grey16},
    {"lucy-richardson gaussian:1.5:2.5:3:yes", TKindFile::RGB24},
    {"van-cittert moffat:1.5:2.5:3", TKindFile::Grey16},
    {"resize 37:21:bicubic", TKindFile::Grey16},
    {"rotate 17.5", TKindFile::RGB48},
    {"rotate -40:mitchell", TKindFile::Grey32},
    // {dir}: the folder of the calibration frames FrameFiles writes.
    {R"(calibrate dark="{dir}/dark frame.fits")", TKindFile::Grey16},
    {R"(calibrate dark="{dir}/dark frame.fits" bias="{dir}/bias.fits" flat="{dir}/flat=1.fits")",
     TKindFile::Grey16},
    {R"(calibrate "{dir}/dark frame.fits"::"{dir}/flat=1.fits")", TKindFile::Grey32},
};

// Calibration frames of the window's image size, in a folder whose names need quoting.
void FrameFiles(const std::string& folder) {
    // The value comes in as a generic parameter so that integer and floating-point formulas share
    // one writer; bits decides which setter stores it.
    const auto write = [&](const char* name, int bits, auto value) {
        TSilentSink sink;
        TFImage image(sink);
        // The size has to equal that of the image the window opens, 24 by 16, for the frames to
        // fit it.
        ASSERT_EQ(image.AllocateGrey(24, 16, 0, 0, bits), 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                if (bits == 16)
                    image.SetGrey16(x, y, static_cast<int>(value(x, y)));
                else
                    image.SetGrey32(x, y, static_cast<float>(value(x, y)));
            }
        ASSERT_EQ(image.SaveFITS(folder + "/" + name), 0);
    };
    // The remainder keeps the dark between 0 and 899: at (23, 15) it is 851 + 1515 = 2366, which
    // leaves 566.
    write("dark frame.fits", 16, [](int x, int y) { return (x * 37 + y * 101) % 900; });
    write("bias.fits", 16, [](int x, int y) { return 50 + (x + y) % 7; });
    // Apart from the single 0 the flat rises from 0.75 at the top left to 0.75 + 0.46 + 0.15 =
    // 1.36 at the bottom right, so a mix-up of rows or columns changes the result.
    write("flat=1.fits", 32, [](int x, int y) {
        return x == 3 && y == 2 ? 0.0 : 0.75 + 0.02 * x + 0.01 * y; // a 0 divides by 1
    });
}

// Replaces each {dir}, five characters long, until none is found; the line with three frames takes
// three rounds. The search starts again from the beginning, so the folder's own path must not
// contain {dir}.
std::string InFolder(std::string line, const std::string& folder) {
    for (std::size_t at; (at = line.find("{dir}")) != std::string::npos;)
        line.replace(at, 5, folder);
    return line;
}

// Size, kind and every stored byte of a saved image.
std::string Samples(const std::string& name) {
    // An unreadable file gives a text with its name in it, so two files that both fail to load
    // still compare as different and cannot pass as equal.
    TSilentSink sink;
    TFImage image(sink);
    if (image.LoadFromFile(name) < 0) return "unreadable " + name;
    // The qualified name is needed: inside this function the plain name finds the overload being
    // defined here, which takes a file name, and hides the one for images.
    return qv::test::Samples(image);
}

class MainBatchTest : public MainWindowTest {};

TEST_F(MainBatchTest, EveryCommandInTheWindowEqualsTheBatchRun) {
    std::filesystem::create_directory(Files.Path() / "my frames");
    const std::string frames = Files.File("my frames");
    FrameFiles(frames);
    std::set<std::string_view> covered;
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Line);
        TRecipeStep step;
        std::string error;
        // The parser's error text is added to the failure, so a bad line in the table explains
        // itself.
        ASSERT_TRUE(ParseRecipeLine(InFolder(c.Line, frames), step, error)) << error;
        covered.insert(step.Command->Name);
        const bool grey = c.Kind == TKindFile::Grey16 || c.Kind == TKindFile::Grey32;
        const std::string input = grey ? "in.tif" : "in.png";
        TfrmMain& w = OpenKind(c.Kind, input.c_str());
        // Read from the file through the same loader as the two results, so the three strings can
        // be compared directly.
        const auto before = Samples(Files.File(input));

        WindowRuns.at(step.Command->Name)(w, step);
        const std::string windowFile = Files.File(grey ? "window.fits" : "window.png");
        ASSERT_TRUE(w.SaveImageAs(windowFile));
        w.SetModified(false);

        const std::string batchFile = Files.File(grey ? "batch.fits" : "batch.png");
        // The batch starts from the input file, not from the window's result, and gets the step
        // unresolved, so it works out the record for itself. An empty string means success;
        // otherwise the text is the error shown.
        ASSERT_EQ(ProcessFile(Files.File(input), {step}, batchFile), "");
        const std::string expected = Samples(windowFile);
        // Without this check a command that did nothing on either side would pass, since two
        // untouched images are equal too.
        EXPECT_NE(expected, before);
        // Compared inside EXPECT_TRUE so that a failure prints one short sentence and not both
        // sample strings in full.
        EXPECT_TRUE(expected == Samples(batchFile)) << "the samples differ";
    }
    // A command added to the recipe table fails here, by name, until a line for it stands in
    // Cases.
    for (const auto& command : RecipeCommands())
        EXPECT_TRUE(covered.count(command->Name)) << command->Name;
}

TEST_F(MainBatchTest, ADialogsOkIsRecordedAndUndoTakesItBack) {
    TfrmMain& w = OpenKind(TKindFile::Grey16, "grey.tif");
    // With nothing recorded the save is refused: it returns false and the reason is the last
    // message shown.
    EXPECT_FALSE(w.SaveRecipeAs(Files.File("empty.qvr")));
    EXPECT_EQ(Messages.Texts().back(), "No command has been applied to this image yet.");
    const auto applyMedian = [&](bool mean) {
        WhenShown<TfrmMedianFilter>([mean](TfrmMedianFilter* d) {
            (mean ? d->radMean : d->radMedian)->setChecked(true);
            d->edtSize->setText(QStringLiteral("5"));
            d->btnOK->click();
        });
        w.Action("acnProcessMedian")->trigger();
    };
    // The two runs differ in their type alone, so the check after Undo shows that the later line
    // went and the earlier one stayed.
    applyMedian(true);
    applyMedian(false);
    EXPECT_EQ(w.RecordedCommands(),
              (std::vector<std::string>{"median size=5 type=mean", "median size=5 type=median"}));
    w.Action("acnEditUndo")->trigger();
    EXPECT_EQ(w.RecordedCommands(), (std::vector<std::string>{"median size=5 type=mean"}));
    // The image's header and the window's list are separate records; Undo has to take the line out
    // of both.
    EXPECT_EQ(HistoryEntries(w.Image()->Header), w.RecordedCommands());

    // File > Save Recipe..., its file dialog answered with a name without the extension.
    AcceptNextFileDialog(
        [&](QFileDialog* dialog) {
            dialog->setDirectory(QString::fromStdString(Files.Path().string()));
            dialog->selectFile(QStringLiteral("made"));
        },
        "SaveRecipeDialog");
    ASSERT_TRUE(w.Action("acnFileSaveRecipe")->isEnabled());
    w.Action("acnFileSaveRecipe")->trigger();
    // The dialog was answered with "made", so finding the recipe under this name shows that the
    // extension was added on saving.
    const TRecipe recipe = ReadRecipeFile(Files.File("made.qvr"));
    ASSERT_TRUE(recipe.Ok()) << recipe.Error;
    ASSERT_EQ(recipe.Steps.size(), 1u);
    EXPECT_EQ(FormatRecipeLine(recipe.Steps[0]), "median size=5 type=mean");

    // The window's FITS save carries the same card the batch program writes for that line.
    ASSERT_TRUE(w.SaveImageAs(Files.File("window.fits")));
    // The batch runs the recipe as read back from the file on the original image: one mean filter,
    // against the window's mean, median and Undo.
    ASSERT_EQ(ProcessFile(Files.File("grey.tif"), recipe.Steps, Files.File("batch.fits")), "");
    // Whole files are compared, headers included, so the undone median may leave no trace in the
    // window's file.
    EXPECT_EQ(ReadAll(Files.File("window.fits")), ReadAll(Files.File("batch.fits")));
    w.SetModified(false);
}

} // namespace
