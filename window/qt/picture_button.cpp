#include "picture_button.h"

#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tesmora {

PictureButton::PictureButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void PictureButton::SetPicture(const QImage& picture, QColor transparent) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = qRgba(0, 0, 0, 0);
    }
    picture_ = QPixmap::fromImage(image);
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect face = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (isDown() || isChecked()) {
        // Pressed faces move their contents like the style does for text.
        face.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    if (!picture_.isNull()) {
        painter.save();
        painter.setClipRect(face);
        const QSize size = picture_.deviceIndependentSize().toSize();
        painter.drawPixmap(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, size, face).topLeft(),
                           picture_);
        painter.restore();
    }
    style()->drawItemText(&painter, face, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), QPalette::ButtonText);
}

}  // namespace tesmora
