// The start-up baseline: a bare Qt Widgets window of the same size that
// shows and activates itself, as Dagwaarde does, and nothing more.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Baseline"));
  window.resize(732, 353);
  window.show();
  window.activateWindow();
  return QApplication::exec();
}
