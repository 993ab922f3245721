#include "HelpViewer.h"

#include "HelpTopics.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv {

namespace {

QString GHelpFolder; // set by tests; empty: search beside the program

// The one help window. It belongs to no other window, so that it outlives the dialog that
// opened it, but it never keeps the program running once the main window is gone.
class THelpWindow final : public QWidget {
public:
    THelpWindow() {
        setWindowTitle(QStringLiteral("Quorvel Image 3.0 Pro Help"));
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(760, 560);
        Browser = new QTextBrowser(this);
        Browser->setObjectName(QStringLiteral("brwHelp"));
        Browser->setOpenExternalLinks(true);
        auto* bar = new QToolBar(this);
        bar->addAction(QStringLiteral("Contents"), this, [this] { ShowPage(HelpContentsPage); });
        bar->addAction(QStringLiteral("Back"), Browser, &QTextBrowser::backward);
        bar->addAction(QStringLiteral("Forward"), Browser, &QTextBrowser::forward);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(bar);
        layout->addWidget(Browser);
    }

    void ShowPage(const std::string& page) {
        const QString folder = HelpFolder();
        const QString file = QDir(folder).filePath(QString::fromStdString(page));
        if (QFileInfo::exists(file)) {
            Browser->setSearchPaths({folder});
            Browser->setSource(QUrl::fromLocalFile(file));
        } else {
            Browser->setHtml(QStringLiteral("<p>The help pages could not be found in %1.</p>")
                                 .arg(folder.toHtmlEscaped()));
        }
    }

    QTextBrowser* Browser;
};

QPointer<THelpWindow> GHelpWindow;

// A modal dialog blocks every window but its own children, so help opened from one becomes
// its child window for as long as it is shown; otherwise it stands alone.
QWidget* HelpOwner() {
    return QApplication::activeModalWidget();
}

THelpWindow* HelpWindow() {
    if (!GHelpWindow) {
        GHelpWindow = new THelpWindow;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete GHelpWindow; });
    }
    QWidget* owner = HelpOwner();
    if (GHelpWindow->parentWidget() != owner) {
        const QRect place = GHelpWindow->geometry();
        GHelpWindow->setParent(owner, Qt::Window);
        GHelpWindow->setGeometry(place);
    }
    return GHelpWindow;
}

void ShowHelpPage(const std::string& page) {
    THelpWindow* window = HelpWindow();
    window->ShowPage(page);
    window->show();
    window->raise();
    window->activateWindow();
}

bool HasContents(const QString& folder) {
    return QFileInfo::exists(QDir(folder).filePath(QString::fromStdString(HelpContentsPage)));
}

} // namespace

QString HelpFolder() {
    if (!GHelpFolder.isEmpty()) return GHelpFolder;
    const QString fromEnvironment = qEnvironmentVariable("QV_HELP_DIR");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    // The build puts the pages beside the program's folder; an installed program finds them
    // in its share folder.
    const QDir program(QCoreApplication::applicationDirPath());
    const QStringList candidates{program.filePath(QStringLiteral("help")),
                                 program.filePath(QStringLiteral("../help")),
                                 program.filePath(QStringLiteral("../share/quorvel-image/help"))};
    for (const QString& folder : candidates)
        if (HasContents(folder)) return QDir::cleanPath(folder);
    return QDir::cleanPath(candidates.front());
}

void SetHelpFolder(const QString& folder) {
    GHelpFolder = folder;
}

void ShowHelpContents(QWidget*) {
    ShowHelpPage(HelpContentsPage);
}

void ShowHelpContext(QWidget*, int context) {
    ShowHelpPage(HelpPageOfContext(context));
}

void InstallHelpContext(QWidget* window, int context) {
    window->setProperty("helpContext", context);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        ShowHelpContext(window, window->property("helpContext").toInt());
    });
}

QTextBrowser* HelpBrowser() {
    return GHelpWindow ? GHelpWindow->Browser : nullptr;
}

} // namespace qv
