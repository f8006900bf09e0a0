// tesmora: the window that writes the two SPWM table files.
#include <QApplication>

#include "main_form.h"
#include "version.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tesmora"));
    QApplication::setApplicationVersion(QStringLiteral(TESMORA_VERSION));
    tesmora::MainForm form;
    form.show();
    return app.exec();
}
