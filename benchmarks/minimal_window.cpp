// The least a Qt 6 Widgets window with Chinese text can be: one label in the
// default font. The window's start-up is measured against it.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QString::fromUtf8("生成文件"));
    label.show();
    return app.exec();
}
