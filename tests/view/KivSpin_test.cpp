/*
 * Drives real TKivSpin widgets with simulated keys, wheel, mouse and clipboard, and checks the
 * text they show and the value read back from it. The text is the state that matters: typed input
 * stays as it is until the focus leaves, while values set or stepped by code are clamped and
 * formatted at once. The fixture therefore needs an active window and a second spin to take the
 * focus. The default locale is shared by the whole process, so it is set before the widgets are
 * made and restored after each fixture test.
 */
#include "view/KivMath.h"
#include "view/KivSpin.h"
#include "view/SuperSpeedButton.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A window with the spin under test and a second spin to move the focus to.
class KivSpinTest : public ::testing::Test {
protected:
    // The layout hands both spins to Window, which deletes them, so the raw pointers need no
    // cleanup.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        auto* layout = new QVBoxLayout(&Window);
        Spin = new TKivSpin;
        Other = new TKivSpin;
        layout->addWidget(Spin);
        layout->addWidget(Other);
        Window.show();
        Window.activateWindow();
        // Focus changes take effect only in an active window; if this fails, the test body is not
        // run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    }
    // Undoes the German locale that one of the tests leaves behind.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Replaces the text as a user would: enter by Tab (selects all), then type.
    void Type(const QString& keys) {
        Spin->setFocus(Qt::TabFocusReason);
        // Needed when the spin already has the focus: setFocus then does nothing, and the keys
        // would be added to the old text.
        Spin->selectAll();
        QTest::keyClicks(Spin, keys);
    }
    // Losing the focus is what makes the spin check its text against the limits.
    void LeaveSpin() { Other->setFocus(Qt::TabFocusReason); }

    QWidget Window;
    TKivSpin* Spin;
    TKivSpin* Other;
};

TEST_F(KivSpinTest, StartsAsTheEditOfAZero) {
    // The first text is a plain "0", not the "0.00" that the format would give.
    EXPECT_EQ(Spin->text(), "0");
    EXPECT_EQ(Spin->Value(), 0);
    EXPECT_EQ(Spin->sizeHint().width(), 80);
    EXPECT_GE(Spin->height(), 20);
    EXPECT_EQ(Spin->DataType(), TSpinDataType::dtFloat);
    EXPECT_EQ(Spin->FloatFormat(), "0.00");
}

TEST_F(KivSpinTest, EqualLimitsAcceptAnyValueNegativesIncluded) {
    // Both limits are still equal here, which means no limits, as in SpinClamp.
    Spin->SetValue(-12.5L);
    EXPECT_EQ(Spin->text(), "-12.50");
    Type("-30000");
    LeaveSpin();
    EXPECT_EQ(Spin->text(), "-30000");
    EXPECT_EQ(Spin->Value(), -30000);
}

TEST_F(KivSpinTest, ATypedValueOutsideTheLimitsStaysUntilTheFocusLeaves) {
    Spin->SetMaxValue(3200);
    Spin->SetMinValue(1);
    Spin->SetValue(100);
    ASSERT_EQ(Spin->text(), "100.00");
    Type("5000");
    EXPECT_EQ(Spin->text(), "5000");
    EXPECT_EQ(Spin->Value(), 5000); // read unclamped meanwhile
    LeaveSpin();
    EXPECT_EQ(Spin->text(), "3200.00");

    // A value within the limits keeps the text as typed.
    Type("12.5");
    LeaveSpin();
    EXPECT_EQ(Spin->text(), "12.5");
}

TEST_F(KivSpinTest, NewLimitsRewriteTheValueAndFireChange) {
    Spin->SetValue(100);
    // Without limits 100 and 80 are both accepted. The maximum of 50 then creates the range
    // 0...50, which pulls the value and the default value down to 50.
    Spin->SetDefaultValue(80);
    QSignalSpy changes(Spin, &TKivSpin::Change);
    Spin->SetMaxValue(50);
    EXPECT_EQ(Spin->text(), "50.00");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(Spin->DefaultValue(), 50);
    Spin->SetMaxValue(50); // unchanged: nothing happens
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(KivSpinTest, ADefaultValueOutsideTheLimitsIsRefused) {
    Spin->SetMaxValue(10);
    Spin->SetDefaultValue(10);
    EXPECT_EQ(Spin->DefaultValue(), 10);
    // Caught by hand because the message is checked as well as the type; the refused value must
    // leave the old default in place.
    try {
        Spin->SetDefaultValue(11);
        FAIL() << "no error";
    } catch (const EInvalidDefault& e) {
        EXPECT_STREQ(e.what(), "Invalid default value.");
    }
    EXPECT_EQ(Spin->DefaultValue(), 10);
}

TEST_F(KivSpinTest, TextThatIsNoNumberReadsAsTheMinimum) {
    Spin->SetMaxValue(10);
    Spin->SetMinValue(2.5L);
    // setText goes around the key filter, which would have dropped these letters.
    Spin->setText(QStringLiteral("abc"));
    EXPECT_EQ(Spin->Value(), 2.5L);
    EXPECT_EQ(Spin->IntValue(), 2); // rounded, ties to even
    Spin->setText(QStringLiteral("7"));
    EXPECT_EQ(Spin->IntValue(), 7);
    // IntValue wants a whole number in the text. "7.5" is none, so the result is the minimum 2.5
    // rounded to 2, not 7.5 rounded to 8.
    Spin->setText(QStringLiteral("7.5"));
    EXPECT_EQ(Spin->IntValue(), 2);
}

TEST_F(KivSpinTest, TypedKeysFollowTheDataTypeAndTheLocaleSeparator) {
    struct TCase {
        QLocale Locale;
        TSpinDataType Type;
        const char* Keys;
        const char* Text;
    };
    const TCase cases[] = {
        {QLocale::c(), TSpinDataType::dtFloat, "-1a2.5e x", "-12.5"},
        {QLocale::c(), TSpinDataType::dtInteger, "+12.5", "+125"},
        {QLocale(QLocale::German, QLocale::Germany), TSpinDataType::dtFloat, "1.5,25", "15,25"},
    };
    for (const auto& c : cases) {
        // The locale changes after the spin was created, so the separator must not be one
        // remembered from its construction.
        QLocale::setDefault(c.Locale);
        Spin->SetDataType(c.Type);
        Type(QString::fromLatin1(c.Keys));
        EXPECT_EQ(Spin->text(), c.Text) << c.Keys;
    }
    // Relies on the last case of the loop: the German locale, dtFloat and the text "15,25" are
    // still in place.
    EXPECT_EQ(Spin->Value(), 15.25L); // read with the German separator
    Spin->SetValue(2.5L);
    EXPECT_EQ(Spin->text(), "2,50");
    QTest::keyClick(Spin, Qt::Key_Backspace); // control characters reach the edit
    EXPECT_EQ(Spin->text(), "2,5");
}

TEST_F(KivSpinTest, ArrowKeysAndWheelStepByTheIncrement) {
    Spin->SetMaxValue(10);
    Spin->SetIncrement(1.5L);
    Spin->SetValue(5);
    Spin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Spin, Qt::Key_Up);
    EXPECT_EQ(Spin->text(), "6.50");
    QTest::keyClick(Spin, Qt::Key_Down);
    QTest::keyClick(Spin, Qt::Key_Down);
    EXPECT_EQ(Spin->text(), "3.50");

    const QPoint centre = Spin->rect().center();
    // 120 is one notch of the wheel, and a positive angle steps up: 3.50 + 1.5 = 5.00.
    QWheelEvent up(centre, Spin->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(Spin, &up);
    EXPECT_EQ(Spin->text(), "5.00");
    QWheelEvent halfDown(centre, Spin->mapToGlobal(centre), {}, {0, -60}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Spin, &halfDown);
    EXPECT_EQ(Spin->text(), "5.00"); // half a notch is no step yet
    // The spin has to add up the partial turns: -60 and -60 make one full notch down.
    QApplication::sendEvent(Spin, &halfDown);
    EXPECT_EQ(Spin->text(), "3.50");

    // Stepping clamps: beyond the maximum lands on it.
    Spin->SetValue(9.5L);
    QTest::keyClick(Spin, Qt::Key_Up);
    EXPECT_EQ(Spin->text(), "10.00");

    // Whole-number spins round the increment (ties to even).
    Spin->SetDataType(TSpinDataType::dtInteger);
    Spin->SetFloatFormat(QStringLiteral("0"));
    // The increment is rounded before it is added: 2.5 becomes 2, and 3 + 2 = 5. Adding first
    // would give 5.5, which shows as "6".
    Spin->SetIncrement(2.5L);
    Spin->SetValue(3);
    QTest::keyClick(Spin, Qt::Key_Up);
    EXPECT_EQ(Spin->text(), "5");
}

TEST_F(KivSpinTest, ZeroIncrementAndReadOnlyDoNotStep) {
    Spin->SetValue(7);
    // Created after SetValue, so it counts just what the attempts to step cause. No increment has
    // been set at this point.
    QSignalSpy changes(Spin, &TKivSpin::Change);
    Spin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Spin, Qt::Key_Up);
    QTest::mouseClick(Spin->UpButton(), Qt::LeftButton);
    EXPECT_EQ(Spin->text(), "7.00");
    EXPECT_EQ(changes.count(), 0);

    Spin->SetIncrement(1);
    Spin->setReadOnly(true);
    QTest::mouseClick(Spin->UpButton(), Qt::LeftButton);
    QTest::keyClick(Spin, Qt::Key_Down);
    EXPECT_EQ(Spin->text(), "7.00");
    // The same button steps as soon as the flag is cleared, which shows that read-only was what
    // held it back.
    Spin->setReadOnly(false);
    QTest::mouseClick(Spin->DownButton(), Qt::LeftButton);
    EXPECT_EQ(Spin->text(), "6.00");
}

TEST_F(KivSpinTest, ButtonsStepOnReleaseOverThemAndTakeTheFocus) {
    Spin->SetIncrement(1);
    Other->setFocus(Qt::TabFocusReason);
    TSuperSpeedButton* up = Spin->UpButton();
    EXPECT_EQ(up->width(), 15);
    // The button sits at the right edge: its own 15 pixels leave at most 6 for the frame beside
    // it.
    EXPECT_GE(up->x(), Spin->width() - 21);
    QTest::mousePress(up, Qt::LeftButton);
    // The focus goes to the edit, not to the button, and already on the press; the step waits for
    // the release.
    EXPECT_TRUE(Spin->hasFocus());
    EXPECT_EQ(Spin->selectedText(), Spin->text()); // entered by code, not by a press into the text
    EXPECT_EQ(Spin->text(), "0");
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(Spin->text(), "1.00");

    // Released away from the button: no step.
    QTest::mousePress(up, Qt::LeftButton);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(-30, -30));
    EXPECT_EQ(Spin->text(), "1.00");
}

TEST_F(KivSpinTest, HeldButtonRepeatsSoonerAndSooner) {
    Spin->SetIncrement(1);
    TSuperSpeedButton* up = Spin->UpButton();
    QElapsedTimer clock;
    clock.start();
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(up->RepeatInterval(), 250);
    QTRY_COMPARE_WITH_TIMEOUT(Spin->Value(), 1.0L, 2000);
    // Five milliseconds less than the interval of 250, since a timer may fire slightly early; the
    // second bound allows 230 for 235 in the same way.
    EXPECT_GE(clock.elapsed(), 245);
    EXPECT_EQ(up->RepeatInterval(), 235);
    QTRY_COMPARE_WITH_TIMEOUT(Spin->Value(), 2.0L, 2000);
    EXPECT_GE(clock.elapsed(), 245 + 230);
    EXPECT_EQ(up->RepeatInterval(), 220);
    QTest::mouseRelease(up, Qt::LeftButton);
    const long double atRelease = Spin->Value();
    // The release itself adds a step to the 2 reached by repeating. A further repeat may slip in
    // before it, hence no exact value.
    EXPECT_GE(atRelease, 3);
    EXPECT_EQ(up->RepeatInterval(), 250);
    // Longer than the first interval of 250, so a timer still running would show up as another
    // step.
    QTest::qWait(300);
    EXPECT_EQ(Spin->Value(), atRelease); // the timer stopped

    // A quick click steps once.
    Spin->SetValue(0);
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::qWait(300);
    EXPECT_EQ(Spin->Value(), 1);
}

TEST_F(KivSpinTest, PasteAndCutNeedAnEnabledEditor) {
    QApplication::clipboard()->setText(QStringLiteral("42"));
    Spin->SetEditorEnabled(false);
    // A disabled editor still takes typed keys; it is the clipboard actions that are blocked.
    Type("17");
    // With all text selected, a paste that got through would leave "42" and a cut an empty text,
    // so "17" rules out both.
    Spin->selectAll();
    QTest::keySequence(Spin, QKeySequence::Paste);
    QTest::keySequence(Spin, QKeySequence::Cut);
    Spin->Paste();
    Spin->Cut();
    EXPECT_EQ(Spin->text(), "17");

    Spin->SetEditorEnabled(true);
    Spin->setReadOnly(true);
    Spin->Paste();
    EXPECT_EQ(Spin->text(), "17");

    Spin->setReadOnly(false);
    Spin->selectAll();
    QTest::keySequence(Spin, QKeySequence::Paste);
    EXPECT_EQ(Spin->text(), "42");
    Spin->selectAll();
    Spin->Cut();
    EXPECT_EQ(Spin->text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "42");
}

TEST_F(KivSpinTest, AutoSelectOnEntryExceptByAMousePressIntoTheText) {
    Spin->SetValue(123);
    LeaveSpin();
    Spin->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Spin->selectedText(), "123.00");

    // The focus has to be elsewhere first, so that the mouse press is what brings it in; x = 5
    // lies in the text, away from the buttons at the right.
    LeaveSpin();
    QTest::mouseClick(Spin, Qt::LeftButton, {}, QPoint(5, Spin->height() / 2));
    EXPECT_TRUE(Spin->hasFocus());
    EXPECT_EQ(Spin->selectedText(), "");

    LeaveSpin();
    Spin->SetAutoSelect(false);
    Spin->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Spin->selectedText(), "");
}

} // namespace

// The box is wide enough for every value its limits allow, whatever the font; without limits it
// keeps its width at creation.
TEST(KivSpinWidth, FitsTheWidestValueOfItsLimits) {
    // This test runs without the fixture and has to set the locale itself to get a point as the
    // separator.
    QLocale::setDefault(QLocale::c());
    struct TCase {
        long double Min, Max;
        const char* Format;
        long double Value;
        const char* Text;
    };
    const TCase cases[] = {
        {0, 16640, "0.00", 16640, "16640.00"},
        {-1000000, 10, "0.00", -1000000, "-1000000.00"},
        {0, 65535, "0", 65535, "65535"},
        {1, 2400, "0.00", 1, "1.00"}, // the narrow end shown, the wide one sizes the box
    };
    for (const TCase& c : cases) {
        TKivSpin spin;
        spin.SetFloatFormat(QString::fromLatin1(c.Format));
        spin.SetMinValue(c.Min);
        spin.SetMaxValue(c.Max);
        // No layout applies the size hint here, so the box is given the hinted width by hand.
        spin.resize(spin.sizeHint().width(), spin.height());
        // Both ends are tried because the longer text can belong to the lower limit: "-1000000.00"
        // against "10.00".
        for (long double v : {c.Min, c.Max}) {
            spin.SetValue(v);
            EXPECT_LE(spin.fontMetrics().horizontalAdvance(spin.text()), spin.TextRoom())
                << spin.text().toStdString();
            // A line edit scrolls to keep the cursor visible. If the text did not fit, moving the
            // cursor from start to end would shift it and the two pictures would differ.
            spin.setCursorPosition(0);
            const QImage atStart = spin.grab().toImage();
            spin.end(false);
            EXPECT_EQ(spin.grab().toImage(), atStart) << spin.text().toStdString();
        }
        spin.SetValue(c.Value);
        EXPECT_EQ(spin.text(), c.Text);
        EXPECT_GE(spin.sizeHint().width(), 80);
    }
    // With no limits set there is no widest value to measure, and the hint stays at 80.
    TKivSpin open;
    EXPECT_EQ(open.sizeHint().width(), 80);
    EXPECT_EQ(open.width(), 80);
}
