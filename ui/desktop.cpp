#include "desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString DisplayTried() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      !qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(u"xcb") &&
      !qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(u"wayland")) {
    return QStringLiteral("platform %1").arg(qEnvironmentVariable("QT_QPA_PLATFORM"));
  }
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    return QStringLiteral("WAYLAND_DISPLAY=%1").arg(qEnvironmentVariable("WAYLAND_DISPLAY"));
  }
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
    return QStringLiteral("DISPLAY=%1").arg(qEnvironmentVariable("DISPLAY"));
  }
  return QStringLiteral("DISPLAY is niet gezet");
}

void Report(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    // The only fatal message while the application object is made: no
    // platform plugin could start.
    std::fprintf(stderr,
                 "dagwaarde: geen beeldscherm om het venster op te tonen (%s).\n"
                 "Start Dagwaarde in een grafische sessie.\n",
                 DisplayTried().toLocal8Bit().constData());
    ::_exit(EXIT_FAILURE);
  }
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

}  // namespace

void ExitCleanlyWithoutDisplay() { qInstallMessageHandler(Report); }

void DisplayFound() { qInstallMessageHandler(nullptr); }

void InstallQtTranslations(QCoreApplication& application) {
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Dutch), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
}
