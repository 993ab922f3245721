#pragma once
// Message boxes of the core. Every box the core raises goes through an IMessageSink that the
// caller injects: the ui shows it as a QMessageBox, tests record the texts, batch jobs log them.
#include <string>
#include <vector>

namespace qv {

// Icon kinds; the numbers are those of TaskMessage.
enum class TMsgIcon { Warning = 101, Confirmation = 102, Information = 104, Error = 105 };

// Buttons offered, as a bit set; the sink returns the one pressed.
enum TMsgButton : int { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

struct TMessage {
    TMsgIcon Icon = TMsgIcon::Information;
    std::string Title;   // empty: the sink picks the usual caption of the icon
    std::string Heading; // task dialogs only
    std::string Text;
    int Buttons = mbOK;
};

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    // Shows the message modally and returns the button pressed.
    virtual int Show(const TMessage& message) = 0;
};

// Shows nothing and answers OK: for code paths that must stay silent.
class TSilentSink final : public IMessageSink {
public:
    int Show(const TMessage&) override { return mbOK; }
};

// Keeps every message; answers with a fixed button. Used by tests and batch runs.
class TRecordingSink final : public IMessageSink {
public:
    explicit TRecordingSink(int answer = mbOK) : FAnswer(answer) {}
    int Show(const TMessage& message) override;
    const std::vector<TMessage>& Messages() const { return FMessages; }
    // The texts alone, in order.
    std::vector<std::string> Texts() const;
    void Clear() { FMessages.clear(); }

private:
    int FAnswer;
    std::vector<TMessage> FMessages;
};

void ShowWarning(IMessageSink& sink, const std::string& text);
void ShowError(IMessageSink& sink, const std::string& text);
void ShowInformation(IMessageSink& sink, const std::string& text);

// "An error has occured. Please note error number: <n>." (error icon, OK).
void ShowErrorNumber(IMessageSink& sink, int n);
std::string ErrorNumberText(int n);

// A task dialog: title, heading, icon kind and buttons; the result is the button pressed.
int TaskMessage(IMessageSink& sink, const std::string& title, const std::string& heading,
                TMsgIcon icon, int buttons, const std::string& text);

} // namespace qv
