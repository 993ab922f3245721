// The window's recorder against the batch program's reading: every processing dialog, opened on
// a fresh window and left as it starts, records on OK the line a bare recipe line stands for on
// the same image; and every recorded line reads back to the same parameters, curve nodes that
// share an input included.
#include "MainWindowFixture.h"
#include "app/ProcessCommands.h"
#include "recipe/Recipe.h"
#include "tone/CurveCanvas.h"
#include "tone/CurvesForm.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

class MainRecipeDefaultsTest : public MainWindowTest {
protected:
    // OK on the dialog of the action once it is the modal window and its OK can be pressed
    // (the wavelet dialog decomposes the image first).
    static void PressOKWhenReady(QDialog* dialog) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, dialog = QPointer<QDialog>(dialog)] {
            auto* ok = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("btnOK")) : nullptr;
            if (dialog && (QApplication::activeModalWidget() != dialog || !ok || !ok->isEnabled()))
                return;
            timer->stop();
            timer->deleteLater();
            if (ok) ok->click();
        });
        timer->start();
    }

    // The line the window records for the untouched dialog of action.
    std::string RecordedAtStart(TfrmMain& w, std::string_view action) {
        const std::size_t before = w.RecordedCommands().size();
        PressOKWhenReady(w.ProcessDialog(action));
        w.Action(action)->trigger();
        return w.RecordedCommands().size() == before + 1 ? w.RecordedCommands().back()
                                                         : "nothing recorded";
    }
};

// The recorded line, read by the batch and written back: the same parameters, the same line.
void ExpectReadBack(const std::string& recorded) {
    TRecipeStep step;
    std::string error;
    ASSERT_TRUE(ParseRecipeLine(recorded, step, error)) << recorded << ": " << error;
    EXPECT_EQ(FormatRecipeLine(step), recorded);
}

TEST_F(MainRecipeDefaultsTest, EveryUntouchedDialogRecordsWhatItsBareLineMeans) {
    for (const TKindFile kind : {TKindFile::Grey16, TKindFile::RGB24}) {
        const bool grey = kind == TKindFile::Grey16;
        for (const TProcessCommand& entry : ProcessCommands()) {
            const TRecipeCommand* command = nullptr;
            for (const auto& c : RecipeCommands())
                if (c->Action == entry.Action) command = c.get();
            ASSERT_NE(command, nullptr) << entry.Action;
            // Calibration starts without frames: OK has nothing to apply.
            if (command->Name == "calibrate" || (grey && command->ColourOnly)) continue;
            SCOPED_TRACE(std::string(command->Name) + (grey ? " on grey" : " on colour"));
            TfrmMain& w = OpenKind(kind, grey ? "in.tif" : "in.png");
            const TImageFacts facts = FactsOf(*w.Image());
            const std::string recorded = RecordedAtStart(w, entry.Action);
            ExpectReadBack(recorded);

            TRecipeStep bare;
            std::string error;
            ASSERT_TRUE(ParseRecipeLine(command->Name, bare, error)) << error;
            EXPECT_EQ(FormatRecipeLine(ResolvedStep(bare, facts)), recorded);
            w.SetModified(false);
        }
    }
}

// Two nodes dragged onto one column are a curve the editor makes; the batch reads its line.
TEST_F(MainRecipeDefaultsTest, ACurveWithNodesSharingAnInputReadsBack) {
    TfrmMain& w = OpenKind(TKindFile::RGB24, "in.png");
    auto* curves = static_cast<TfrmCurves*>(w.ProcessDialog("acnProcessCurves"));
    WhenShown<TfrmCurves>([](TfrmCurves* d) {
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(100, 150));
        QTest::mouseClick(d->Image1, Qt::LeftButton, {}, QPoint(100, 60));
        d->btnOK->click();
    });
    w.Action("acnProcessCurves")->trigger();
    ASSERT_FALSE(curves->isVisible());
    ASSERT_FALSE(w.RecordedCommands().empty());
    const std::string recorded = w.RecordedCommands().back();
    EXPECT_NE(recorded.find("100,105"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("100,195"), std::string::npos) << recorded;
    ExpectReadBack(recorded);
    w.SetModified(false);
}

} // namespace
