// The start-up baselines: a Qt Widgets window of Dagwaarde's size that shows
// and activates itself, and nothing more; with --text it also holds one label
// and one line edit in the window's control font, the cost of showing text
// at all.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
  const bool withText = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Baseline"));
  window.resize(732, 353);
  if (withText) {
    QFont font(QStringLiteral("Calibri"));
    font.setPixelSize(24);
    auto* label = new QLabel(QStringLiteral("Dagwaarde"), &window);
    label->setGeometry(120, 296, 298, 37);
    label->setFont(font);
    auto* edit = new QLineEdit(QStringLiteral("0"), &window);
    edit->setGeometry(24, 80, 80, 37);
    edit->setFont(font);
  }
  window.show();
  window.activateWindow();
  return QApplication::exec();
}
