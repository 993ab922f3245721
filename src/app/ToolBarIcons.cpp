/*
 * Supplies tool bar icons by action name. The Icons table ties an action to an optional theme name
 * and a drawing function; FindIcon looks it up, and Drawn runs the function once per pixmap size
 * through a painter scaled from the 24-unit grid. ToolBarIcon prefers the desktop theme and falls
 * back on the drawn icon. The drawing functions and their helpers leave their pen and brush set on
 * the painter, so the order of calls inside a picture matters.
 */
#include "ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

// Every picture is drawn on a 24 x 24 grid and scaled to the size asked for.
constexpr double Grid = 24;
const QColor Ink(48, 48, 48);
const QColor Paper(250, 250, 250);
const QColor Blue(52, 101, 164);
const QColor LightBlue(114, 159, 207);
const QColor Amber(237, 180, 70);
const QColor Green(78, 154, 6);

// The width is in grid units and scales with the picture: the default 1.5 becomes 3 pixels at size
// 48.
QPen InkPen(double width = 1.5) {
    return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Leaves its own pen and the Paper brush on the painter; callers set what they need after it.
void Page(QPainter& p, QRectF r) {
    p.setPen(InkPen(1.2));
    p.setBrush(Paper);
    p.drawRect(r);
}

// The points describe a left arrow; the right one mirrors them about the grid's middle, so the tip
// at x = 4 moves to 24 - 4 = 20.
void Arrow(QPainter& p, bool right) {
    QPolygonF arrow{{4, 12}, {12, 4}, {12, 8.5}, {20, 8.5}, {20, 15.5}, {12, 15.5}, {12, 20}};
    if (right)
        for (QPointF& point : arrow)
            point.setX(Grid - point.x());
    p.setPen(InkPen(1.2));
    p.setBrush(Green);
    p.drawPolygon(arrow);
}

void Magnifier(QPainter& p, bool plus) {
    p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
    // The handle goes first, so that the lens drawn next covers its rounded inner end.
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(InkPen(1.8));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (plus) p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

void SelectionFrame(QPainter& p) {
    p.setPen(QPen(Ink, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Half coordinates put a one-unit line exactly on a pixel at size 24: around 3.5 it fills 3 to
    // 4.
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
}

void SelectionLine(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(Blue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.setPen(InkPen(1));
    p.setBrush(Paper);
    p.drawEllipse(from, 2, 2);
    p.drawEllipse(to, 2, 2);
}

void Open(QPainter& p) {
    p.setPen(InkPen(1.2));
    p.setBrush(Amber.darker(115));
    p.drawPolygon(QPolygonF{{2.5, 5}, {9, 5}, {11, 7.5}, {19.5, 7.5}, {19.5, 19.5}, {2.5, 19.5}});
    p.setBrush(Amber);
    // The front flap overlaps the back of the folder and so is drawn last.
    p.drawPolygon(QPolygonF{{2.5, 19.5}, {6, 10.5}, {22, 10.5}, {19.5, 19.5}});
}

void Save(QPainter& p) {
    p.setPen(InkPen(1.2));
    p.setBrush(Blue);
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
    p.setBrush(Paper);
    p.drawRect(QRectF(7, 3.5, 10, 7));
    p.setBrush(LightBlue);
    p.drawRect(QRectF(7, 14, 10, 6.5));
}

void Print(QPainter& p) {
    Page(p, QRectF(7, 2.5, 10, 7));
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(2.5, 9, 19, 8), 1.5, 1.5);
    // Drawn after the body, which it overlaps from y = 14 to 17, so the sheet appears to come out
    // in front.
    Page(p, QRectF(6.5, 14, 11, 7.5));
    p.setPen(QPen(Ink, 1));
    p.drawLine(QPointF(8.5, 17), QPointF(15.5, 17));
    p.drawLine(QPointF(8.5, 19.5), QPointF(13.5, 19.5));
}

void Copy(QPainter& p) {
    Page(p, QRectF(3.5, 3.5, 11, 13));
    Page(p, QRectF(9.5, 7.5, 11, 13));
}

void Paste(QPainter& p) {
    p.setPen(InkPen(1.2));
    p.setBrush(QColor(193, 125, 17));
    p.drawRoundedRect(QRectF(3.5, 4, 15, 17.5), 1.5, 1.5);
    Page(p, QRectF(9.5, 9.5, 11, 12));
    // Only the brush changes; the outline pen is the one Page left behind.
    p.setBrush(QColor(160, 160, 160));
    p.drawRoundedRect(QRectF(7.5, 2, 7, 4), 1, 1);
}

void Undo(QPainter& p) {
    QPainterPath curve;
    curve.moveTo(8, 9);
    curve.cubicTo(14, 9, 21, 10, 20, 16);
    curve.cubicTo(19.5, 19, 16, 20.5, 12, 20.5);
    p.setPen(QPen(Blue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(InkPen(1));
    p.setBrush(Blue);
    // The head comes after the curve and covers its blunt start at (8, 9).
    p.drawPolygon(QPolygonF{{2.5, 9}, {9, 3.5}, {9, 14.5}});
}

void Statistics(QPainter& p) {
    // Square caps and mitred joins keep the corners of the sigma sharp, unlike the rounded InkPen.
    p.setPen(QPen(Ink, 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{{18, 6}, {18, 4}, {5, 4}, {12, 12}, {5, 20}, {18, 20}, {18, 18}});
}

void Histogram(QPainter& p) {
    const double heights[] = {4, 9, 15, 12, 7, 3};
    p.setPen(InkPen(0.8));
    p.setBrush(LightBlue);
    // Bars stand on y = 20.5 and grow upwards. Bar 2, of height 15, starts at x = 2.5 + 6.4 = 8.9
    // with its top at 5.5; the last bar ends at 21.7, within the base line.
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(2.5 + 3.2 * i, 20.5 - heights[i], 3.2, heights[i]));
    p.setPen(InkPen(1.2));
    p.drawLine(QPointF(2, 20.5), QPointF(22, 20.5));
}

void LinePlot(QPainter& p) {
    p.setPen(InkPen(1.2));
    p.drawPolyline(QPolygonF{{3, 3}, {3, 21}, {21, 21}});
    p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{4, 17}, {8, 14}, {11, 15}, {13, 6}, {15, 13}, {18, 11}, {21, 12}});
}

void Star(QPainter& p, QPointF centre, double radius) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, Qt::white);
    glow.setColorAt(0.35, QColor(255, 240, 170));
    // The same colour with zero alpha at the rim lets the glow fade out without a visible edge.
    glow.setColorAt(1, QColor(255, 240, 170, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

void Photometry(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 60));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 2, 2);
    Star(p, {12, 12}, 5);
    // Star leaves its gradient brush set; without this reset the two circles would be filled with
    // it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 220, 120), 1.2));
    p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
    p.setPen(QPen(QColor(240, 120, 120), 1, Qt::DashLine));
    p.drawEllipse(QPointF(12, 12), 9, 9);
}

void BrightnessContrast(QPainter& p) {
    p.setPen(InkPen(1.2));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    p.setBrush(Ink);
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 and sweeping 180 degrees fills the left half.
    p.drawPie(QRectF(3.5, 3.5, 17, 17), 90 * 16, 180 * 16);
}

void Levels(QPainter& p) {
    QLinearGradient ramp(3, 0, 21, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.setPen(InkPen(1));
    p.setBrush(ramp);
    p.drawRect(QRectF(3, 4.5, 18, 8));
    const std::pair<double, QColor> thumbs[] = {{4, Ink}, {12, QColor(128, 128, 128)}, {20, Paper}};
    for (const auto& [x, colour] : thumbs) {
        p.setBrush(colour);
        // Each thumb is a triangle pointing up at the ramp: x = 12 gives a tip at (12, 14.5) and a
        // base from 9 to 15.
        p.drawPolygon(QPolygonF{{x, 14.5}, {x - 3, 20}, {x + 3, 20}});
    }
}

void Curves(QPainter& p) {
    p.setPen(InkPen(1));
    p.setBrush(Paper);
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    p.setPen(QPen(QColor(200, 200, 200), 0.8));
    p.drawLine(QPointF(3.5, 20.5), QPointF(20.5, 3.5));
    QPainterPath s;
    s.moveTo(3.5, 20.5);
    // The control points lie level with the ends, so the curve leaves and arrives flat and forms
    // an S across the diagonal.
    s.cubicTo(13, 20.5, 11, 3.5, 20.5, 3.5);
    p.setPen(QPen(Blue, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawPath(s);
}

void HueSaturation(QPainter& p) {
    const QRectF wheel(3, 3, 18, 18);
    // No pen for the sectors, or spokes would show between the hues; the rim is drawn once at the
    // end.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // Hue and angle advance together: i = 2 paints hue 120, green, from 120 to 180 degrees.
        p.setBrush(QColor::fromHsv(60 * i, 220, 235));
        p.drawPie(wheel, 60 * i * 16, 60 * 16);
    }
    p.setPen(InkPen(1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(wheel);
}

void ColourBalance(QPainter& p) {
    p.setPen(InkPen(0.8));
    // An alpha of 190 lets the discs beneath show through where they overlap.
    const std::pair<QPointF, QColor> discs[] = {{{12, 8.5}, QColor(230, 40, 40, 190)},
                                                {{8, 15}, QColor(40, 190, 40, 190)},
                                                {{16, 15}, QColor(40, 80, 230, 190)}};
    for (const auto& [centre, colour] : discs) {
        p.setBrush(colour);
        p.drawEllipse(centre, 6, 6);
    }
}

void Wavelet(QPainter& p) {
    QPainterPath wave;
    for (int i = 0; i <= 36; ++i) {
        const double x = 2 + i * 20.0 / 36;
        const double t = (x - 12) / 4;
        // A cosine under a bell curve. At x = 12, t is 0 and y is 12 - 8 = 4, the peak; at the
        // ends t is -2.5 and 2.5, and y is back to about 11.9. Smaller y is higher on the picture.
        const double y = 12 - 8 * std::exp(-t * t / 2) * std::cos(2 * t);
        if (i == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(Blue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
}

void Deconvolution(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 30, 60));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 2, 2);
    Star(p, {7, 12}, 5);
    // The second star has half the radius of the first, and the cross is centred on it.
    Star(p, {17.5, 12}, 2.5);
    p.setPen(QPen(Qt::white, 0.8));
    p.drawLine(QPointF(17.5, 8.5), QPointF(17.5, 15.5));
    p.drawLine(QPointF(14, 12), QPointF(21, 12));
}

// The views point at string literals, which last as long as the program. An empty ThemeName means
// the drawn picture is always used. Draw is a plain function pointer, so a lambda in the table
// can't capture anything.
struct TIconDef {
    std::string_view Action;
    std::string_view ThemeName;
    void (*Draw)(QPainter&);
};

// clang-format off
const TIconDef Icons[] = {
    {"acnFileOpen", "document-open", Open},
    {"acnFileSave", "document-save", Save},
    {"acnFilePrint", "document-print", Print},
    {"acnEditCopy", "edit-copy", Copy},
    {"acnEditPaste", "edit-paste", Paste},
    {"acnEditUndo", "edit-undo", Undo},
    {"acnImagePrevious", "go-previous", [](QPainter& p) { Arrow(p, false); }},
    {"acnImageNext", "go-next", [](QPainter& p) { Arrow(p, true); }},
    {"acnViewZoomIn", "zoom-in", [](QPainter& p) { Magnifier(p, true); }},
    {"acnViewZoomOut", "zoom-out", [](QPainter& p) { Magnifier(p, false); }},
    {"acnEditSelectRect", "", [](QPainter& p) {
         SelectionFrame(p);
         p.setPen(QPen(Blue, 2));
         p.drawRect(QRectF(6.5, 6.5, 11, 11));
     }},
    {"acnEditSelectHorzLine", "", [](QPainter& p) {
         SelectionFrame(p);
         // The line runs from one side of the dashed frame to the other, with its end dots on the
         // frame.
         SelectionLine(p, {3.5, 12}, {20.5, 12});
     }},
    {"acnEditSelectVertLine", "", [](QPainter& p) {
         SelectionFrame(p);
         SelectionLine(p, {12, 3.5}, {12, 20.5});
     }},
    {"acnEditSelectFreeLine", "", [](QPainter& p) {
         SelectionFrame(p);
         SelectionLine(p, {5.5, 18.5}, {18.5, 5.5});
     }},
    {"acnImageStatistics", "", Statistics},
    {"acnImageHistogram", "", Histogram},
    {"acnImageLinePlot", "", LinePlot},
    {"acnImagePhotometry", "", Photometry},
    {"acnProcessBriCon", "", BrightnessContrast},
    {"acnProcessLevels", "", Levels},
    {"acnProcessCurves", "", Curves},
    {"acnProcessHSI", "", HueSaturation},
    {"acnProcessColBalance", "", ColourBalance},
    {"acnProcessWavelet", "", Wavelet},
    {"acnProcessMaxExt", "", Deconvolution},
};
// clang-format on

const TIconDef* FindIcon(std::string_view action) {
    // The match is exact and case-sensitive; an action missing from the table gives null, which
    // both callers check.
    for (const TIconDef& icon : Icons)
        if (icon.Action == action) return &icon;
    return nullptr;
}

QPixmap Drawn(void (*draw)(QPainter&), int side) {
    QPixmap pixmap(side, side);
    // A new pixmap's contents are undefined, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Size 48 doubles the grid and size 16 shrinks it to two thirds, pen widths included.
    painter.scale(side / Grid, side / Grid);
    draw(painter);
    return pixmap;
}

} // namespace

std::string_view ThemeIconName(std::string_view action) {
    const TIconDef* icon = FindIcon(action);
    return icon ? icon->ThemeName : std::string_view();
}

QIcon OwnToolBarIcon(std::string_view action) {
    const TIconDef* def = FindIcon(action);
    if (!def) return {};
    QIcon icon;
    // Each size is drawn afresh rather than resampled; for a size not listed QIcon picks from
    // these.
    for (const int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(Drawn(def->Draw, side));
    return icon;
}

QIcon ToolBarIcon(std::string_view action) {
    const QIcon own = OwnToolBarIcon(action);
    const std::string_view theme = ThemeIconName(action);
    // Also taken for an unknown action, where own is a null icon.
    if (theme.empty()) return own;
    // The view's length is passed along, so the name need not end in a zero byte.
    return QIcon::fromTheme(QString::fromLatin1(theme.data(), qsizetype(theme.size())), own);
}

} // namespace qv
