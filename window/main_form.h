#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

#include "picture_button.h"

namespace tesmora {

// Makes "宋体" and "黑体" resolve to installed Chinese fonts of the same
// style where the system has neither. Safe to call more than once.
void InstallChineseFontSubstitutes();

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

    QLabel* Label4;
    QLineEdit* Text1;
    QLabel* Label3_3;
    QLabel* Label1_0;
    QLineEdit* Text2;
    QLabel* Label3_0;
    QLabel* Label1_1;
    QLabel* Label2_0;
    QLineEdit* Text3;
    QLabel* Label3_2;
    QLabel* Label2_1;
    QLineEdit* Text4;
    QLabel* Label3_1;
    PictureButton* Command1;
};

}  // namespace tesmora
