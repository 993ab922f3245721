/*
 * Checks that the sink shows a real message box with the given text and translates the pressed Qt
 * button back into the application's own constant.
 */
#include "app/MessageBoxSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

// Presses a button of the box that is about to open, once it is shown.
static void PressWhenShown(QMessageBox::StandardButton button, QString* seenText) {
    // Show blocks until the box closes, so the press is queued beforehand and runs inside the
    // box's event loop. The pointer is copied, so the string must outlive the call.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *seenText = box->text();
                box->button(button)->click();
                return;
            }
        }
    });
}

TEST(MessageBoxSink, ShowsTheTextAndReturnsThePressedButton) {
    TMessageBoxSink sink;
    QString seen;
    PressWhenShown(QMessageBox::No, &seen);
    TMessage m;
    m.Icon = TMsgIcon::Confirmation;
    m.Text = "Replace the file?";
    m.Buttons = mbYes | mbNo;
    EXPECT_EQ(sink.Show(m), mbNo);
    EXPECT_EQ(seen, "Replace the file?");
}
