/*
 * Swaps Qt's message handler while the application object is being made, so that a failed start
 * ends in one readable line. Other messages meanwhile collect in a shared list, which is printed
 * and emptied once the display works. Translations are a separate step that needs an existing
 * application object.
 */
#include "desktop.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

QString DisplayTried() {
  // A choice of xcb or wayland falls through to the display variables; `offscreen` gives "platform
  // offscreen".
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

// Qt's own lines while the application object is made, held back: without
// a display they only repeat in English what our message says.
QStringList& HeldLines() {
  static QStringList lines;
  return lines;
}

// The fatal branch must not return, because Qt would then abort; `_exit` also skips exit handlers
// and static destructors while the application is half built.
void Report(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    // The only fatal message while the application object is made: no
    // platform plugin could start.
    std::fprintf(stderr,
                 "dagwaarde: geen beeldscherm om het venster op te tonen (%s); start Dagwaarde "
                 "in een grafische sessie\n",
                 DisplayTried().toLocal8Bit().constData());
    ::_exit(EXIT_FAILURE);
  }
  HeldLines().append(qFormatLogMessage(type, context, message));
}

}  // namespace

void ExitCleanlyWithoutDisplay() { qInstallMessageHandler(Report); }

void DisplayFound() {
  // The default handler comes back first, so no new message is appended to the list while the loop
  // walks it.
  qInstallMessageHandler(nullptr);
  for (const QString& line : HeldLines()) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  HeldLines().clear();
}

void InstallQtTranslations(QCoreApplication& application) {
  // The application, as parent, deletes the translator, even when loading fails.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Dutch), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
}
