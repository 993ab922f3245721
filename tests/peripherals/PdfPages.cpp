/*
 * Runs poppler's command-line tools on a PDF and turns their output into values that tests can
 * compare. Page size and title pass from Run through InfoLine, which picks one line of pdfinfo's
 * text; the raster goes through a PNG in a temporary folder. A failed pdfinfo run yields an empty
 * result, not an error.
 */
#include "PdfPages.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace qv::test {

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is also false when the program cannot start, so a missing tool gives an
    // empty string like a failing one.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString InfoLine(const QString& pdf, const QString& key) {
    // MultilineOption lets ^ and $ match at each line, so the key must open its line.
    const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral(":\\s*(.*)$"),
                                  QRegularExpression::MultilineOption);
    const auto match = line.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

QSizeF PdfPageSize(const QString& pdf) {
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto match = size.match(InfoLine(pdf, QStringLiteral("Page size")));
    if (!match.hasMatch()) return {};
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

QString PdfTitle(const QString& pdf) {
    return InfoLine(pdf, QStringLiteral("Title"));
}

QImage RasterisePdf(const QString& pdf, int dpi, const QRect& crop) {
    QTemporaryDir folder;
    const QString out = folder.filePath(QStringLiteral("page"));
    QStringList arguments{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                          QStringLiteral("-singlefile")};
    if (!crop.isNull())
        arguments << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y")
                  << QString::number(crop.y()) << QStringLiteral("-W")
                  << QString::number(crop.width()) << QStringLiteral("-H")
                  << QString::number(crop.height());
    // Cairo puts an image edge on the pixel boundary; pdftoppm widens images by a pixel.
    Run(QStringLiteral("pdftocairo"), arguments << pdf << out);
    // The image is loaded before folder goes out of scope and deletes the PNG.
    return QImage(out + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QRect InkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The darkest channel decides: pure red (255, 0, 0) counts as ink, light grey 200 does
            // not. Without ink the box stays null.
            if (std::min({c.red(), c.green(), c.blue()}) < 200) box |= QRect(x, y, 1, 1);
        }
    return box;
}

} // namespace qv::test
