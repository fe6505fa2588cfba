#include <QApplication>

#include "Main.h"
#include "desktop.h"

int main(int argc, char* argv[]) {
  // The layout is in device pixels and is not scaled for the screen.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  ExitCleanlyWithoutDisplay();
  QApplication application(argc, argv);
  DisplayFound();
  InstallQtTranslations(application);
  TForm1 Form1;
  Form1.show();
  return QApplication::exec();
}
