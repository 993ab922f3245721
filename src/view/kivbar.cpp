/*
 * Keeps a row of labels in a status bar and controls their widths and stretch. FPanels holds them
 * from left to right, and its index doubles as the position in the bar. No width is stored
 * separately: equal minimum and maximum widths mark a fixed panel, which is what PanelWidth reads.
 */
#include "kivbar.h"

#include <QLabel>

namespace qv {

TKivStatusBar::TKivStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
}

void TKivStatusBar::SetPanelCount(int count) {
    while (PanelCount() > count) {
        delete FPanels.back();
        FPanels.pop_back();
    }
    while (PanelCount() < count) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(PanelCount()));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFixedWidth(50);
        addWidget(panel);
        FPanels.push_back(panel);
    }
}

void TKivStatusBar::SetPanelWidth(int index, int width) {
    // A bad index throws std::out_of_range here, before the bar is changed.
    QLabel* panel = FPanels.at(index);
    removeWidget(panel);
    if (width > 0) {
        panel->setMinimumWidth(width);
        panel->setMaximumWidth(width);
    } else {
        panel->setMinimumWidth(0);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Re-inserting is the only way to change a status bar widget's stretch.
    insertWidget(index, panel, width > 0 ? 0 : 1);
    // removeWidget hides the label, so it has to be shown again.
    panel->show();
}

int TKivStatusBar::PanelWidth(int index) const {
    const QLabel* panel = FPanels.at(index);
    // A stretching panel has the limits 0 and QWIDGETSIZE_MAX and reports 0.
    return panel->minimumWidth() == panel->maximumWidth() ? panel->maximumWidth() : 0;
}

void TKivStatusBar::SetPanelWidths(const std::vector<int>& widths) {
    // The count comes first so that each index in the loop has a panel.
    SetPanelCount(static_cast<int>(widths.size()));
    for (int i = 0; i < PanelCount(); ++i)
        SetPanelWidth(i, widths[i]);
}

QString TKivStatusBar::PanelText(int index) const {
    return FPanels.at(index)->text();
}

void TKivStatusBar::SetPanelText(int index, const QString& text) {
    QLabel* panel = FPanels.at(index);
    panel->setText(text);
    const int width = PanelWidth(index);
    // The size hint is read after the new text is set: a 50 pixel panel whose text needs 72
    // becomes 72 wide.
    const int needed = panel->sizeHint().width();
    if (width > 0 && needed > width) SetPanelWidth(index, needed);
}

int TKivStatusBar::PanelTextRoom(int index) const {
    const QLabel* panel = FPanels.at(index);
    // A framed label with the default indent sets its text in by half an "x" (QLabel's rule).
    const int indent = panel->indent() >= 0 ? panel->indent()
                       : panel->frameWidth() > 0
                           ? panel->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                           : 0;
    // The margin counts on both sides, the indent on one.
    return panel->contentsRect().width() - 2 * panel->margin() - indent;
}

} // namespace qv
