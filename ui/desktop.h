// The program's place on the desktop, before and around the window: a
// missing display said plainly, and Qt's own texts in Dutch.
#pragma once

class QCoreApplication;

// Until DisplayFound(), Qt's fatal complaint that no display can be used
// ends the program with a Dutch message naming the display it tried, and
// exit status 1, instead of an abort and a core file. Call before the
// application object is made, and DisplayFound() once it is.
void ExitCleanlyWithoutDisplay();
void DisplayFound();

// Loads Qt's Dutch translation (context menus of the fields); without it
// Qt's texts stay English.
void InstallQtTranslations(QCoreApplication& application);
