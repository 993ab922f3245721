#pragma once
// TKivSpin: a numeric edit with up and down buttons holding a floating-point value within limits.
// Typing never clamps: a value outside the limits stays in the text until the control is left or
// stepped. Equal limits mean the value is not limited.
#include <QLineEdit>

namespace qv {

class TSuperSpeedButton;

enum class TSpinDataType { dtInteger, dtFloat };

class TKivSpin : public QLineEdit {
    Q_OBJECT
public:
    explicit TKivSpin(QWidget* parent = nullptr);

    // The text as a number in the user's locale; MinValue when it is not one.
    long double Value() const;
    // Writes the clamped value formatted with FloatFormat.
    void SetValue(long double value);
    // The text as a whole number; MinValue rounded when it is not one.
    std::int32_t IntValue() const;

    long double MinValue() const { return FMinValue; }
    void SetMinValue(long double value);
    long double MaxValue() const { return FMaxValue; }
    void SetMaxValue(long double value);
    long double Increment() const { return FIncrement; }
    void SetIncrement(long double value) { FIncrement = value; }
    long double DefaultValue() const { return FDefaultValue; }
    // Throws EInvalidDefault ("Invalid default value.") outside the limits.
    void SetDefaultValue(long double value);
    TSpinDataType DataType() const { return FDataType; }
    void SetDataType(TSpinDataType value) { FDataType = value; }
    QString FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(const QString& value);
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool value) { FEditorEnabled = value; }
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    // One step of Increment up or down, as the buttons, arrow keys and wheel do.
    void UpClick();
    void DownClick();
    // Paste and cut that respect EditorEnabled and ReadOnly.
    void Paste();
    void Cut();

    TSuperSpeedButton* UpButton() const { return FUpButton; }
    TSuperSpeedButton* DownButton() const { return FDownButton; }

    // The width at which text shows whole beside the buttons, in the spin's font and style.
    int WidthForText(const QString& text) const;
    // The width that shows every value the limits allow: the wider of the two limits formatted
    // (the current text when the value is not limited).
    int WidthForLimits() const;
    // The room the text has now, in pixels.
    int TextRoom() const;
    // WidthForLimits, never less than the width at creation.
    QSize sizeHint() const override;

signals:
    // Whenever the text changes, also when Value is written.
    void Change();
    // Before the spin handles a key; a handler that sets key to 0 consumes it.
    void KeyDown(int& key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    long double Clamp(long double x) const;
    long double StepSize() const;
    void Step(int direction);
    bool CanPasteOrCut() const;
    bool AcceptsTyped(const QString& text) const;
    void PlaceButtons();
    void ButtonPressed();
    void ApplyAutoSelect();

    long double FMinValue = 0;
    long double FMaxValue = 0;
    long double FIncrement = 0;
    long double FDefaultValue = 0;
    TSpinDataType FDataType = TSpinDataType::dtFloat;
    QString FFloatFormat = QStringLiteral("0.00");
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
    bool FEnteredByMouse = false; // the focus came with a press not yet seen
    int FWheelRest = 0;
    TSuperSpeedButton* FUpButton;
    TSuperSpeedButton* FDownButton;
};

} // namespace qv
