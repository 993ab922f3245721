#pragma once
// TKivStatusBar: the main window's status bar, a row of fixed-width text panels. A panel too
// narrow for a text it is given widens to show it whole (and keeps that width). Like any status
// bar it also takes child controls.
#include <QStatusBar>
#include <vector>

class QLabel;

namespace qv {

class TKivStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TKivStatusBar(QWidget* parent = nullptr);

    // Panels are added or removed at the right; new ones are 50 pixels wide and empty.
    void SetPanelCount(int count);
    int PanelCount() const { return static_cast<int>(FPanels.size()); }
    // A width of 0 or less lets the panel take the room that is left.
    void SetPanelWidth(int index, int width);
    int PanelWidth(int index) const;
    // Sets the count and every width at once.
    void SetPanelWidths(const std::vector<int>& widths);

    QString PanelText(int index) const;
    // Sets the text; a fixed-width panel narrower than the label's size hint for the text is
    // widened to it.
    void SetPanelText(int index, const QString& text);
    // The room for text inside a panel: its width less the frame and the label's indent.
    int PanelTextRoom(int index) const;
    QLabel* Panel(int index) const { return FPanels.at(index); }

private:
    std::vector<QLabel*> FPanels;
};

} // namespace qv
