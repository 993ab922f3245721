/*
 * Turns a message into a modal Qt box and the pressed button back into the mb bit the caller
 * understands. Show picks the icon and, when the message has no title, a default one from the
 * message's icon, then blocks until the box is closed.
 */
#include "MessageBoxSink.h"

#include <QMessageBox>
#include <QPushButton>

namespace qv {

static QMessageBox::Icon IconOf(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Confirmation: return QMessageBox::Question;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

static QString DefaultTitle(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Warning: return QStringLiteral("Warning");
    case TMsgIcon::Confirmation: return QStringLiteral("Confirm");
    case TMsgIcon::Information: return QStringLiteral("Information");
    case TMsgIcon::Error: return QStringLiteral("Error");
    }
    return {};
}

int TMessageBoxSink::Show(const TMessage& message) {
    // With a heading, the heading is the main text and Text goes below it as informative text;
    // without one, Text is the main text.
    QMessageBox box(IconOf(message.Icon),
                    message.Title.empty() ? DefaultTitle(message.Icon)
                                          : QString::fromStdString(message.Title),
                    QString::fromStdString(message.Heading.empty() ? message.Text : message.Heading),
                    QMessageBox::NoButton, FParent);
    if (!message.Heading.empty()) box.setInformativeText(QString::fromStdString(message.Text));
    // One table serves both directions: bits to buttons before the box runs, and button to bit
    // afterwards.
    const std::pair<int, QMessageBox::StandardButton> buttons[] = {
        {mbOK, QMessageBox::Ok}, {mbCancel, QMessageBox::Cancel},
        {mbYes, QMessageBox::Yes}, {mbNo, QMessageBox::No}};
    for (const auto& [bit, button] : buttons)
        if (message.Buttons & bit) box.addButton(button);
    const int pressed = box.exec();
    for (const auto& [bit, button] : buttons)
        if (pressed == button) return bit;
    // A result that matches no table entry counts as Cancel, even if Cancel was not offered.
    return mbCancel;
}

} // namespace qv
