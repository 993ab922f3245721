// The program: sets up the application, shows the main window and opens the file named on the
// command line.
#include "app/main.h"
#include "core/LibraryMessages.h"
#include "core/PageBuffer.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallowmere Labs"));
    QApplication::setApplicationName(QStringLiteral("Quorvel Image 3.0 Pro"));
    QApplication::setApplicationVersion(QStringLiteral(QV_VERSION));
    FreeImage_Initialise();
    qv::QuietImageLibraries();
    qv::KeepFreedMemory();
    int result = 0;
    {
        qv::TfrmMain frmMain;
        frmMain.show();
        const QStringList args = QApplication::arguments();
        // A full path, so the folder scan finds the file among its neighbours.
        if (args.size() > 1)
            frmMain.OpenAtStart(QFileInfo(args[1]).absoluteFilePath().toStdString());
        result = QApplication::exec();
    }
    FreeImage_DeInitialise();
    return result;
}
