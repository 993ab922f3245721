/*
 * Draws a surface plot with fixed-function OpenGL and lets the mouse turn and move it. SetPlot and
 * ClearPlot store data and mark the display lists stale; paintGL, where the context is current,
 * compiles them again before it draws. The lists hold the surface and the grid, while light and
 * axes are set up anew for each frame from Settings and View. FInitialised guards the OpenGL work:
 * it is set once initializeGL has succeeded and cleared by ReleaseGL, which frees the lists while
 * the context still exists. Errors go through Check and Report to the Fault signal.
 */
#include "ThreeDPlotView.h"

#include <GL/glu.h>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QSurfaceFormat>
#include <algorithm>

namespace qv {

namespace {

// Codes 32 to 127. BuildLabelGlyphs makes one list per code, and DrawLabel drops characters
// outside this range.
constexpr int FirstGlyph = 32, GlyphCount = 96;

void SetLight(QOpenGLFunctions_2_1& gl, GLenum which, const TColourF& c) {
    const GLfloat v[4] = {c.Red, c.Green, c.Blue, 1};
    gl.glLightfv(GL_LIGHT0, which, v);
}

void SetMaterial(QOpenGLFunctions_2_1& gl, GLenum which, const TColourF& c) {
    const GLfloat v[4] = {c.Red, c.Green, c.Blue, 1};
    gl.glMaterialfv(GL_FRONT_AND_BACK, which, v);
}

// One glyph as a bitmap for glBitmap: rows from the bottom, eight pixels a byte, the leftmost in
// the high bit.
std::vector<GLubyte> GlyphBits(const QImage& glyph) {
    // Rounded up to whole bytes, with no padding beyond that: a glyph 9 pixels wide takes 2 bytes
    // a row. This packing relies on an unpack alignment of 1 when the bitmap is handed over.
    const int bytesPerRow = (glyph.width() + 7) / 8;
    std::vector<GLubyte> bits(std::size_t(bytesPerRow) * glyph.height(), 0);
    for (int y = 0; y < glyph.height(); ++y) {
        // The image counts rows from the top and glBitmap from the bottom, so row 0 of a 15-row
        // glyph goes to row 14. Within a row, pixel 10 is bit 0x20 of byte 1.
        GLubyte* row = bits.data() + std::size_t(glyph.height() - 1 - y) * bytesPerRow;
        for (int x = 0; x < glyph.width(); ++x)
            if (qGray(glyph.pixel(x, y)) >= 128) row[x / 8] |= GLubyte(0x80 >> (x % 8));
    }
    return bits;
}

} // namespace

TThreeDPlotView::TThreeDPlotView(QWidget* parent) : QOpenGLWidget(parent) {
    setObjectName(QStringLiteral("glPlot"));
    // A legacy context: the plot is drawn through the fixed-function pipeline.
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(16);
    // The format has to be set before the widget is first shown, because the context is created
    // from it then.
    setFormat(format);
}

TThreeDPlotView::~TThreeDPlotView() {
    // The lists are freed here because the base class destructor takes the context down.
    ReleaseGL();
}

bool TThreeDPlotView::ContextValid() const {
    return context() && context()->isValid() && FInitialised;
}

void TThreeDPlotView::SetPlot(TPlotGeometry geometry, const THeightField& field) {
    FGeometry = std::move(geometry);
    FField = field;
    // Compiling needs a current context, which a caller of this method need not have, so the work
    // is left to the next paintGL.
    FListsCurrent = false;
    update();
}

void TThreeDPlotView::ClearPlot() {
    FGeometry = {};
    FField.reset();
    // The next frame calls CompileLists, which deletes the old lists and stops there for want of a
    // field.
    FListsCurrent = false;
    update();
}

void TThreeDPlotView::Report(int number) {
    // insert tells whether the number is new. Numbers stay in the set for the widget's lifetime,
    // so a step that fails in every frame is reported once.
    if (!FReported.insert(number).second) return;
    // Not from inside a frame: the message box would paint the area again.
    QMetaObject::invokeMethod(this, [this, number] { emit Fault(number); }, Qt::QueuedConnection);
}

bool TThreeDPlotView::Check(int number) {
    // OpenGL can hold several error flags at a time. The loop reads until none is left, so that an
    // old error is not blamed on the step checked next.
    bool clean = true;
    while (glGetError() != GL_NO_ERROR) clean = false;
    if (!clean) Report(number);
    return clean;
}

void TThreeDPlotView::initializeGL() {
    if (!context() || !context()->isValid()) return Report(9001);
    // Resolves the gl functions for this context, so it must come before the first of those calls.
    // On an early return FInitialised stays false, and the frames and resizes then do nothing.
    if (!initializeOpenGLFunctions()) return Report(9002);
    // A direct connection runs ReleaseGL while the context still exists; a queued one would come
    // too late to free the lists.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TThreeDPlotView::ReleaseGL,
            Qt::DirectConnection);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Lets glColor and the colour array set the material, ambient and diffuse by default; under
    // lighting the surface colours would otherwise have no effect.
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    if (!Check(9003)) return;
    // Set before the glyphs are built: if that fails, the plot is still drawn.
    FInitialised = true;
    BuildLabelGlyphs();
}

void TThreeDPlotView::BuildLabelGlyphs() {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(12);
    font.setBold(true);
    font.setStyleHint(QFont::Monospace);
    const QFontMetrics metrics(font);
    // The lists are consecutive, so character c is found at FGlyphBase + c - 32. A result of 0
    // means none could be had, and DrawAxes then leaves out the labels.
    FGlyphBase = glGenLists(GlyphCount);
    if (FGlyphBase == 0) return Report(9004);
    // GlyphBits packs rows to single bytes; with the default alignment of 4, OpenGL would skip
    // bytes between rows and garble the glyphs.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int k = 0; k < GlyphCount; ++k) {
        const QChar c(FirstGlyph + k);
        const int advance = metrics.horizontalAdvance(c);
        // At least one pixel wide, since an image of width 0 is null and could not be painted on.
        QImage glyph(std::max(advance, 1), metrics.height(), QImage::Format_RGB32);
        glyph.fill(Qt::black);
        QPainter painter(&glyph);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(0, metrics.ascent(), QString(c));
        painter.end();
        const std::vector<GLubyte> bits = GlyphBits(glyph);
        glNewList(FGlyphBase + k, GL_COMPILE);
        // The descent as y origin puts the baseline on the raster position, and the advance moves
        // that position on for the next character. The bits are copied while the list is compiled,
        // so the vector may go afterwards.
        glBitmap(glyph.width(), glyph.height(), 0, GLfloat(metrics.descent()), GLfloat(advance),
                 0, bits.data());
        glEndList();
    }
    Check(9004);
}

void TThreeDPlotView::resizeGL(int width, int height) {
    if (!FInitialised) return;
    // Avoids a division by zero in the aspect ratio.
    if (height == 0) height = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 5, 500);
    // The frame code expects the modelview matrix to be the selected one outside this method.
    glMatrixMode(GL_MODELVIEW);
}

void TThreeDPlotView::DeleteLists() {
    // Both lists come from one glGenLists(2), the grid right after the surface, so one call frees
    // the pair. Zeroing the names makes a second call harmless.
    if (FSurfaceList) glDeleteLists(FSurfaceList, 2);
    FSurfaceList = FGridList = 0;
}

void TThreeDPlotView::CompileLists() {
    DeleteLists();
    // Set before anything can fail, so that a failed build is not repeated in each frame but waits
    // for the next SetPlot or ClearPlot.
    FListsCurrent = true;
    if (!FField) return;
    FSurfaceList = glGenLists(2);
    if (FSurfaceList == 0) return Report(PlotBuildFault(Settings.ChartType));
    FGridList = FSurfaceList + 1;
    // The arrays are read when the lists are compiled; the lists keep their own copy.
    const TQuadArrays& surface = FGeometry.Surface;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, surface.Vertices.data());
    glNormalPointer(GL_FLOAT, 0, surface.Normals.data());
    glColorPointer(3, GL_FLOAT, 0, surface.Colours.data());
    glNewList(FSurfaceList, GL_COMPILE);
    glDrawArrays(GL_QUADS, 0, GLsizei(4 * surface.Quads()));
    glEndList();
    // The grid has neither normals nor colours of its own. Left enabled, these arrays would still
    // be read from the surface's data, perhaps beyond its end.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, FGeometry.Grid.Vertices.data());
    glNewList(FGridList, GL_COMPILE);
    // Inside the list, so the black is set each time the grid is drawn, whatever colour was
    // current.
    glColor3f(0, 0, 0);
    glDrawArrays(GL_QUADS, 0, GLsizei(4 * FGeometry.Grid.Quads()));
    glEndList();
    glDisableClientState(GL_VERTEX_ARRAY);
    Check(PlotBuildFault(Settings.ChartType));
}

void TThreeDPlotView::SetupLight() {
    const TSurfaceSettings& s = Settings;
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat position[4] = {GLfloat(s.LightX), GLfloat(s.LightY), GLfloat(s.LightZ), 1};
    // OpenGL transforms the position by the modelview matrix of this moment, so the call must
    // follow the translation in paintGL. The fourth component of 1 makes it a point in space, not
    // a direction.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    SetLight(*this, GL_SPECULAR, s.Specular);
    SetLight(*this, GL_DIFFUSE, s.Diffuse);
    SetLight(*this, GL_AMBIENT, s.Ambient);
    if (s.ShowLight) {
        // The marker, a yellow square of side 0.5 at the light, is drawn unlit and filled; the
        // pushed state brings back lighting, colour and polygon mode after it.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
        glDisable(GL_LIGHTING);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColor3f(1, 1, 0);
        glBegin(GL_QUADS);
        glVertex3f(position[0], position[1], position[2]);
        glVertex3f(position[0] + 0.5f, position[1], position[2]);
        glVertex3f(position[0] + 0.5f, position[1] + 0.5f, position[2]);
        glVertex3f(position[0], position[1] + 0.5f, position[2]);
        glEnd();
        glPopAttrib();
    }
    SetMaterial(*this, GL_AMBIENT, MaterialAmbient);
    SetMaterial(*this, GL_DIFFUSE, MaterialDiffuse);
    SetMaterial(*this, GL_SPECULAR, MaterialSpecular);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, SpecularExponent(s.Shininess));
    Check(9010);
}

void TThreeDPlotView::DrawLabel(const TAxisLabel& label) {
    std::string text;
    for (const char c : label.Text)
        if (c >= FirstGlyph && c < FirstGlyph + GlyphCount) text += c;
    // The raster position takes over the current colour, so the axes colour must be set before
    // this. If the point is clipped, the whole label disappears.
    glRasterPos3f(label.X, label.Y, label.Z);
    // With this base a character's code selects its list: 'A' (65) calls FGlyphBase + 33. A code
    // outside the range would call some other list, hence the filter above.
    glListBase(FGlyphBase - FirstGlyph);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
}

void TThreeDPlotView::DrawAxes() {
    // Depends on the yaw, so it is built for each frame instead of being kept in a list. FField
    // must hold a value, which paintGL checks.
    const TAxesGeometry axes = BuildAxes(*FField, View.Yaw);
    // Lines and labels show their plain colour. The glPopAttrib in paintGL switches lighting on
    // again.
    glDisable(GL_LIGHTING);
    const TColourF& c = Settings.AxesColour;
    glColor3f(c.Red, c.Green, c.Blue);
    glBegin(GL_LINES);
    for (std::size_t k = 0; k + 2 < axes.Lines.size(); k += 3) glVertex3fv(&axes.Lines[k]);
    glEnd();
    if (FGlyphBase)
        for (const TAxisLabel& label : axes.Labels) DrawLabel(label);
    Check(9009);
}

void TThreeDPlotView::paintGL() {
    if (!FInitialised) return;
    if (!FListsCurrent) CompileLists();
    const TColourF& b = Settings.Background;
    glClearColor(b.Red, b.Green, b.Blue, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, -10, GLfloat(View.Distance));
    // Placed before the turns, the light stays where it is while the plot turns.
    SetupLight();
    // OpenGL applies the last turn to the points first: the plot spins about its own upright axis,
    // then the result is tilted.
    glRotatef(GLfloat(View.Pitch), 1, 0, 0);
    glRotatef(GLfloat(View.Yaw), 0, 1, 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool wire = Settings.Rendering == TRendering::Wireframe;
    glPolygonMode(GL_FRONT_AND_BACK, wire ? GL_LINE : GL_FILL);
    glShadeModel(Settings.Rendering == TRendering::FlatShading ? GL_FLAT : GL_SMOOTH);
    if (FSurfaceList) glCallList(FSurfaceList);
    if (Settings.ShowGrid && FGridList) {
        glEnable(GL_POLYGON_OFFSET_LINE);
        // Pulls the grid lines slightly towards the viewer, so that they are not lost in the
        // surface at the same depth.
        glPolygonOffset(-0.5f, -0.25f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glCallList(FGridList);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (Settings.ShowAxes && FField) DrawAxes();
    glPopAttrib();
    Check(9005);
}

void TThreeDPlotView::ReleaseGL() {
    // Reached from the destructor and from the context's end; whichever comes second finds nothing
    // to do.
    if (!FInitialised) return;
    makeCurrent();
    DeleteLists();
    if (FGlyphBase) glDeleteLists(FGlyphBase, GlyphCount);
    FGlyphBase = 0;
    Check(9011);
    FInitialised = false;
    // A new context knows none of the old lists, so the first frame in it has to compile them
    // again.
    FListsCurrent = false;
    doneCurrent();
}

void TThreeDPlotView::mousePressEvent(QMouseEvent* event) {
    FLastMouse = event->position().toPoint();
}

void TThreeDPlotView::mouseMoveEvent(QMouseEvent* event) {
    if (!FLastMouse) return;
    const QPoint at = event->position().toPoint();
    const QPoint step = at - *FLastMouse;
    if (event->buttons() & Qt::LeftButton) {
        View.Turn(step.x(), step.y());
        // The anchor follows the mouse, so each event adds just the step since the one before.
        // With both buttons down the left one decides.
        FLastMouse = at;
        update();
    } else if (event->buttons() & Qt::RightButton) {
        View.MoveNearer(step.y());
        FLastMouse = at;
        update();
    }
}

void TThreeDPlotView::mouseReleaseEvent(QMouseEvent*) {
    // The release of either button ends the drag; moves then do nothing until the next press.
    FLastMouse.reset();
}

} // namespace qv
