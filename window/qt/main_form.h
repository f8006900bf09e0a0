#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include "picture_button.h"

namespace tesmora {

// Makes the window's own font the application's default, so that Qt's own
// boxes (the error message) show their Chinese in it too and no Latin face
// is loaded just for widgets before they take the window's font.
void UseWindowFontThroughout();

// The program's only window: four fields, their labels and units, and the
// button (or Esc) that writes both table files into the current directory.
class MainForm : public QWidget {
    Q_OBJECT

public:
    explicit MainForm(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Command1_Click();

    QPixmap picture_;  // drawn at the top-left corner

    // The fields a run reads: frequency, divisions, Udc, Usin.
    QLineEdit* runFields_[4] = {};
    PictureButton* Command1 = nullptr;
};

}  // namespace tesmora
