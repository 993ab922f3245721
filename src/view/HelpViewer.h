#pragma once
// The program's help: HTML pages shipped beside the program, shown in one help window that is
// reused and closed when the program ends. Every window carries its help context number as the
// Qt property "helpContext"; F1 in it opens the page of that number.
#include <QString>

class QTextBrowser;
class QWidget;

namespace qv {

// Opens the contents page.
void ShowHelpContents(QWidget* parent);
// Opens the page of a help context number; an unknown number opens the contents.
void ShowHelpContext(QWidget* parent, int context);

// Sets the window's "helpContext" property and makes F1 in it open that page. Every dialog calls
// this once when it is created.
void InstallHelpContext(QWidget* window, int context);

// Where the pages are: the folder set by SetHelpFolder, else $QV_HELP_DIR, else "help" beside the
// program's folder or in its share folder once installed.
QString HelpFolder();
void SetHelpFolder(const QString& folder); // empty: back to the search

// The help window's browser, or null when none has been opened (tests look at the page shown).
QTextBrowser* HelpBrowser();

} // namespace qv
