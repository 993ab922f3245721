/*
 * A line edit that holds a number, with the text itself as the store: Value parses it on each
 * read, and SetValue clamps, formats and writes it back. Buttons, arrow keys and wheel all end in
 * Step, which goes through that pair. Typed characters are filtered before QLineEdit gets them,
 * but the limits act only when a value or limit is set or the focus leaves, so the text may be out
 * of range while it is edited. Paste and cut have their own guard in the key, menu and
 * middle-button handlers.
 */
#include "KivSpin.h"

#include "KivMath.h"
#include "SuperSpeedButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <cmath>
#include <limits>

namespace qv {
namespace {

constexpr int StripWidth = 21;
constexpr int ButtonWidth = 15;
constexpr int CreatedWidth = 80;
// QLineEdit keeps this many pixels free on each side of its text, inside the contents.
constexpr int LineEditTextInset = 2;

std::string DecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

char32_t DecimalChar() {
    const QList<uint> chars = QLocale().decimalPoint().toUcs4();
    return chars.isEmpty() ? U'.' : static_cast<char32_t>(chars.front());
}

// Limits before casting, since converting an out-of-range floating value to an integer is
// undefined. NaN fails the negated test and gives the lowest integer.
std::int32_t RoundedToInt32(long double x) {
    const long double r = std::nearbyint(x);
    if (!(r >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

} // namespace

TKivSpin::TKivSpin(QWidget* parent)
    : QLineEdit(QStringLiteral("0"), parent),
      FUpButton(new TSuperSpeedButton(TSuperSpeedButton::TArrow::Up, this)),
      FDownButton(new TSuperSpeedButton(TSuperSpeedButton::TArrow::Down, this)) {
    FUpButton->setObjectName(QStringLiteral("SPEED_UP"));
    FDownButton->setObjectName(QStringLiteral("SPEED_DOWN"));
    setMinimumHeight(20);
    resize(CreatedWidth, sizeHint().height());
    // The text ends 2 pixels left of the button strip.
    setTextMargins(0, 0, StripWidth + 2, 0);
    connect(this, &QLineEdit::textChanged, this, &TKivSpin::Change);
    for (TSuperSpeedButton* button : {FUpButton, FDownButton})
        connect(button, &TSuperSpeedButton::Pressed, this, &TKivSpin::ButtonPressed);
    connect(FUpButton, &TSuperSpeedButton::Click, this, &TKivSpin::UpClick);
    connect(FDownButton, &TSuperSpeedButton::Click, this, &TKivSpin::DownClick);
    // A resize before the widget is shown sends its event only later, so the buttons get their
    // first places here.
    PlaceButtons();
}

QSize TKivSpin::sizeHint() const {
    return QSize(std::max(CreatedWidth, WidthForLimits()),
                 std::max(20, QLineEdit::sizeHint().height()));
}

int TKivSpin::TextRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).width() - 2 * LineEditTextInset;
}

int TKivSpin::WidthForText(const QString& text) const {
    // The room is the width less a fixed frame, margins and the button strip; one more pixel for
    // the cursor behind the last digit.
    const int fixed = width() - TextRoom();
    // width() cancels out, so the result does not depend on the present size. If a width of 80
    // leaves 49 for text, fixed is 31 and a text of 60 pixels needs 92.
    return fontMetrics().horizontalAdvance(text) + 1 + fixed;
}

// Measures both ends because the minimum can be the wider text, as with -1000 and 100. Equal
// limits bound nothing, so the present text counts instead.
int TKivSpin::WidthForLimits() const {
    const auto formatted = [this](long double v) {
        return QString::fromStdString(
            FormatSpinFloat(FFloatFormat.toStdString(), v, DecimalSeparator()));
    };
    if (FMinValue == FMaxValue) return WidthForText(text());
    return std::max(WidthForText(formatted(FMinValue)), WidthForText(formatted(FMaxValue)));
}

long double TKivSpin::Clamp(long double x) const {
    return SpinClamp(x, FMinValue, FMaxValue);
}

// Text that is no number, an empty one included, reads as the minimum. The result is not clamped;
// focusOutEvent relies on that to notice a value out of range.
long double TKivSpin::Value() const {
    return ParseSpinFloat(text().toStdString(), DecimalSeparator()).value_or(FMinValue);
}

// The pattern's rounding is final because only the text is kept: 1.26 set with "0.0" reads back as
// 1.3.
void TKivSpin::SetValue(long double value) {
    setText(QString::fromStdString(
        FormatSpinFloat(FFloatFormat.toStdString(), Clamp(value), DecimalSeparator())));
}

std::int32_t TKivSpin::IntValue() const {
    const auto v = ParseSpinInt(text().toStdString());
    return v ? *v : RoundedToInt32(FMinValue);
}

// Clamps the text at once against the new minimum and the present maximum. Going from 0..0 to
// 10..20 with 15 shown, this call turns 15 into 0 and SetMaxValue then makes it 10, so set the
// value after both limits.
void TKivSpin::SetMinValue(long double value) {
    if (value == FMinValue) return;
    FMinValue = value;
    SetValue(Value());
    FDefaultValue = Clamp(FDefaultValue);
    updateGeometry();
}

void TKivSpin::SetMaxValue(long double value) {
    if (value == FMaxValue) return;
    FMaxValue = value;
    SetValue(Value());
    FDefaultValue = Clamp(FDefaultValue);
    updateGeometry();
}

// The text keeps its old format until the next SetValue; only the size hint follows at once.
void TKivSpin::SetFloatFormat(const QString& value) {
    FFloatFormat = value;
    updateGeometry();
}

// Set the limits first: the check uses those in force now. With 0..10, a default of 11 throws and
// the old default stays.
void TKivSpin::SetDefaultValue(long double value) {
    if (value == FDefaultValue) return;
    if (Clamp(value) != value) throw EInvalidDefault();
    FDefaultValue = value;
}

long double TKivSpin::StepSize() const {
    return FDataType == TSpinDataType::dtInteger ? std::nearbyint(FIncrement) : FIncrement;
}

void TKivSpin::Step(int direction) {
    if (isReadOnly()) {
        QApplication::beep();
        return;
    }
    // SetValue clamps, so a step past a limit stops on it. From text that is no number the step
    // starts at the minimum.
    SetValue(Value() + direction * StepSize());
}

void TKivSpin::UpClick() {
    Step(+1);
}
void TKivSpin::DownClick() {
    Step(-1);
}

// Step asks only for read-only, so a spin with FEditorEnabled off can still be stepped.
bool TKivSpin::CanPasteOrCut() const {
    return FEditorEnabled && !isReadOnly();
}

void TKivSpin::Paste() {
    if (CanPasteOrCut()) paste();
}

void TKivSpin::Cut() {
    if (CanPasteOrCut()) cut();
}

// Keys that carry no text, such as the cursor keys, pass because there is nothing to refuse.
bool TKivSpin::AcceptsTyped(const QString& text) const {
    const bool isFloat = FDataType == TSpinDataType::dtFloat;
    const char32_t separator = DecimalChar();
    for (const uint c : text.toUcs4())
        if (!IsSpinChar(static_cast<char32_t>(c), isFloat, separator)) return false;
    return true;
}

void TKivSpin::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    // A handler gets key itself and may change it: 0 means the key is used up, and another value
    // steers the arrow and Enter tests below. This needs a direct connection, as the result is
    // read right after the emit.
    emit KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? +1 : -1);
        event->accept();
        return;
    }
    const bool pasteOrCut =
        event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut);
    // QLineEdit would carry out these shortcuts by itself, so they must be stopped before the
    // event is passed on.
    if (pasteOrCut && !CanPasteOrCut()) {
        event->accept();
        return;
    }
    // Enter inserts nothing in a single-line edit; it goes on to the window (default button).
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter needs its exemption because IsSpinChar refuses the '\r' it carries.
    if (!enter && !pasteOrCut && !AcceptsTyped(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKivSpin::wheelEvent(QWheelEvent* event) {
    // One step per notch of 120; finer wheels add up to a notch.
    FWheelRest += event->angleDelta().y();
    // Three turns of 50 make 150: one step up, with 30 kept for the next event. What is left is
    // below a notch, so the loop for the other direction does not run as well.
    for (; FWheelRest >= 120; FWheelRest -= 120)
        UpClick();
    for (; FWheelRest <= -120; FWheelRest += 120)
        DownClick();
    event->accept();
}

void TKivSpin::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A mouse press into the text places the cursor; every other way in follows AutoSelect. A
    // press on a button also arrives as a mouse entry: the button's press settles it.
    FEnteredByMouse = event->reason() == Qt::MouseFocusReason;
    if (!FEnteredByMouse) ApplyAutoSelect();
}

void TKivSpin::ApplyAutoSelect() {
    if (FAutoSelect) {
        selectAll();
    } else {
        deselect();
    }
}

// Without focus, setFocus runs focusInEvent, which applies AutoSelect. If the press itself brought
// the focus, focusInEvent held back and the selection is made up for here. Clearing the flag keeps
// later presses from selecting again.
void TKivSpin::ButtonPressed() {
    if (!hasFocus()) {
        setFocus(Qt::OtherFocusReason);
    } else if (FEnteredByMouse) {
        ApplyAutoSelect();
    }
    FEnteredByMouse = false;
}

void TKivSpin::mousePressEvent(QMouseEvent* event) {
    // The press was in the text, so the cursor stays where the user put it and a later button
    // press must not select everything.
    FEnteredByMouse = false;
    QLineEdit::mousePressEvent(event);
}

void TKivSpin::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A menu or another window taking the focus is not leaving the control.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    const long double value = Value();
    // A value within the limits keeps its text as typed: "007" is not reformatted.
    if (Clamp(value) != value) SetValue(value);
}

void TKivSpin::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceButtons();
}

void TKivSpin::PlaceButtons() {
    const int stripLeft = width() - StripWidth;
    const int stripHeight = height();
    // A height of 20 gives buttons 6 high at y = 2 and y = 9. The lower bound of 1 keeps them from
    // vanishing in a very low control.
    const int buttonHeight = std::max(1, stripHeight / 2 - 4);
    FUpButton->setGeometry(stripLeft + 2, 2, ButtonWidth, buttonHeight);
    FDownButton->setGeometry(stripLeft + 2, stripHeight / 2 - 1, ButtonWidth, buttonHeight);
}

void TKivSpin::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The standard actions call QLineEdit's own paste and cut, so they are disabled here. They are
    // found by object name because their captions are translated. An action Qt has already
    // disabled, such as cut without a selection, stays so.
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste") ||
            action->objectName() == QLatin1String("edit-cut"))
            action->setEnabled(action->isEnabled() && CanPasteOrCut());
    menu->exec(event->globalPos());
    // createStandardContextMenu hands the menu over to the caller, and exec returns only once it
    // is closed.
    delete menu;
}

void TKivSpin::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the primary selection on X11.
    if (event->button() == Qt::MiddleButton && !CanPasteOrCut()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace qv
