/*
 * Fills in messages for the core's boxes and hands each to the caller's sink, which decides how it
 * is shown and which button comes back.
 */
#include "errors.h"

namespace qv {

int TRecordingSink::Show(const TMessage& message) {
    FMessages.push_back(message);
    // The fixed answer is returned even when the message does not offer that button.
    return FAnswer;
}

std::vector<std::string> TRecordingSink::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(FMessages.size());
    for (const TMessage& m : FMessages) texts.push_back(m.Text);
    return texts;
}

static void ShowPlain(IMessageSink& sink, TMsgIcon icon, const std::string& text) {
    // Title and Heading stay empty and Buttons stays at OK alone, so the sink's answer carries no
    // choice and is dropped.
    TMessage m;
    m.Icon = icon;
    m.Text = text;
    sink.Show(m);
}

void ShowWarning(IMessageSink& sink, const std::string& text) {
    ShowPlain(sink, TMsgIcon::Warning, text);
}

void ShowError(IMessageSink& sink, const std::string& text) {
    ShowPlain(sink, TMsgIcon::Error, text);
}

void ShowInformation(IMessageSink& sink, const std::string& text) {
    ShowPlain(sink, TMsgIcon::Information, text);
}

std::string ErrorNumberText(int n) {
    return "An error has occured. Please note error number: " + std::to_string(n) + ".";
}

void ShowErrorNumber(IMessageSink& sink, int n) { ShowError(sink, ErrorNumberText(n)); }

int TaskMessage(IMessageSink& sink, const std::string& title, const std::string& heading,
                TMsgIcon icon, int buttons, const std::string& text) {
    TMessage m;
    m.Icon = icon;
    m.Title = title;
    m.Heading = heading;
    m.Text = text;
    // A bit set: Yes and No together are 4 + 8 = 12.
    m.Buttons = buttons;
    return sink.Show(m);
}

} // namespace qv
