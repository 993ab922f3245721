#pragma once
// Reading back what the print tests printed to PDF, through poppler's command-line tools (pdfinfo, pdftocairo).
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

namespace qv::test {

// The first page's size in points, as pdfinfo reports it; empty when the file is not a PDF.
QSizeF PdfPageSize(const QString& pdf);
// The document title pdfinfo reports.
QString PdfTitle(const QString& pdf);
// The first page rasterised at dpi, only the crop rectangle (in raster pixels) when one is given.
QImage RasterisePdf(const QString& pdf, int dpi, const QRect& crop = QRect());
// The bounding box of the pixels that are not (nearly) white.
QRect InkBox(const QImage& image);

} // namespace qv::test
