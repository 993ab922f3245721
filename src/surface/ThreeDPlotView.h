#pragma once
// The surface plot's drawing area: an OpenGL widget that compiles the plot's geometry into
// display lists and draws it lit, turned and at the distance of the view state. The left button
// turns the plot, the right button moves it nearer or further. A failing OpenGL step reports its
// error number through Fault, once per number.
#include "SurfaceGeometry.h"
#include "SurfaceSettings.h"
#include "SurfaceView.h"

#include <QOpenGLFunctions_2_1>
#include <QOpenGLWidget>
#include <optional>
#include <set>

namespace qv {

class TThreeDPlotView : public QOpenGLWidget, protected QOpenGLFunctions_2_1 {
    Q_OBJECT
public:
    explicit TThreeDPlotView(QWidget* parent = nullptr);
    ~TThreeDPlotView() override;

    // What the frames show; a change of settings that alters geometry comes with SetPlot.
    TSurfaceSettings Settings;
    TSurfaceView View;

    // The geometry and the field its axes belong to; compiled before the next frame.
    void SetPlot(TPlotGeometry geometry, const THeightField& field);
    // Nothing to draw but the background (the selection had no heights).
    void ClearPlot();
    bool HasPlot() const { return FField.has_value(); }
    // Whether an OpenGL context could be had for the area.
    bool ContextValid() const;

signals:
    void Fault(int number);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Reports number when OpenGL has an error pending; true when it had none.
    bool Check(int number);
    void Report(int number);
    void BuildLabelGlyphs();
    void CompileLists();
    void DeleteLists();
    void SetupLight();
    void DrawAxes();
    void DrawLabel(const TAxisLabel& label);
    void ReleaseGL();

    bool FInitialised = false;
    bool FListsCurrent = false;
    TPlotGeometry FGeometry;
    std::optional<THeightField> FField;
    GLuint FSurfaceList = 0, FGridList = 0, FGlyphBase = 0;
    std::optional<QPoint> FLastMouse;
    std::set<int> FReported;
};

} // namespace qv
