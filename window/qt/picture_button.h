#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

namespace tesmora {

// A push button whose face shows a picture, centred, with its caption along
// the bottom. One colour of the picture is left out so the face shows through.
class PictureButton : public QPushButton {
    Q_OBJECT

public:
    PictureButton(const QString& caption, QWidget* parent);

    // Every pixel of exactly the transparent colour becomes see-through.
    void SetPicture(const QImage& picture, QColor transparent);
    const QPixmap& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace tesmora
