// The program: sets up the application and shows the main window.
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallowmere Labs"));
    QApplication::setApplicationName(QStringLiteral("Quorvel Image 3.0 Pro"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    return 0;
}
