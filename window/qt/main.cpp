// tesmora: the window that writes the two SPWM table files.
#include <QApplication>

#include "file_size_limit.h"
#include "main_form.h"
#include "qt_translation.h"
#include "version.h"

int main(int argc, char** argv) {
    tesmora::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesmora"));
    QApplication::setApplicationVersion(QStringLiteral(TESMORA_VERSION));
    // Lets Wayland compositors match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tesmora"));
    // The window is Chinese whatever the system's language, so Qt's own
    // texts are too. Without the translation they stay English.
    tesmora::InstallQtChineseTranslation(app);
    tesmora::UseWindowFontThroughout();
    tesmora::MainForm form;
    form.show();
    return app.exec();
}
