// Draws the program's pictures: the icon (16 and 32 pixels, as PNGs and as
// one 256-colour ICO) and the 72 x 57 button picture (as a PNG, and as a
// 24-bit BMP for the Windows resources). Run by remake.sh.
//
// Usage: draw_pictures <output directory>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>
#include <QtMath>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// --- The icon: a grey hand drill, drawn on a 32-unit grid. ---

void DrawDrill(QPainter& p, double scale) {
    p.save();
    p.scale(scale, scale);
    const double line = scale >= 2 ? 1.0 : 1.6;  // keep the outline one pixel wide at 16 px
    const QPen outline(QColor(40, 40, 40), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Bit, pointing left.
    p.setPen(outline);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(1.0, 8.5, 7.0, 3.0));
    if (scale >= 2) {
        p.setPen(QPen(QColor(60, 60, 60), line * 0.8));
        for (double x = 2.5; x < 7.0; x += 2.0) p.drawLine(QPointF(x, 11.0), QPointF(x + 1.5, 9.0));
    }

    // Chuck.
    QLinearGradient chuckShade(0, 6, 0, 14);
    chuckShade.setColorAt(0, QColor(200, 200, 200));
    chuckShade.setColorAt(1, QColor(105, 105, 105));
    p.setPen(outline);
    p.setBrush(chuckShade);
    p.drawRoundedRect(QRectF(7.0, 6.5, 5.5, 7.0), 1.2, 1.2);
    p.setPen(QPen(QColor(80, 80, 80), line * 0.6));
    p.drawLine(QPointF(9.0, 7.5), QPointF(9.0, 12.5));
    p.drawLine(QPointF(10.8, 7.5), QPointF(10.8, 12.5));

    // Pistol grip, leaning back.
    QPainterPath grip;
    grip.moveTo(16.5, 14.0);
    grip.lineTo(25.5, 14.0);
    grip.lineTo(28.0, 27.0);
    grip.quadTo(28.3, 30.0, 25.0, 30.0);
    grip.lineTo(21.5, 30.0);
    grip.quadTo(19.0, 30.0, 18.7, 27.5);
    grip.closeSubpath();
    QLinearGradient gripShade(17, 0, 28, 0);
    gripShade.setColorAt(0, QColor(175, 175, 175));
    gripShade.setColorAt(1, QColor(95, 95, 95));
    p.setPen(outline);
    p.setBrush(gripShade);
    p.drawPath(grip);

    // Body.
    QLinearGradient bodyShade(0, 3, 0, 17);
    bodyShade.setColorAt(0, QColor(235, 235, 235));
    bodyShade.setColorAt(0.45, QColor(185, 185, 185));
    bodyShade.setColorAt(1, QColor(110, 110, 110));
    p.setBrush(bodyShade);
    p.drawRoundedRect(QRectF(12.0, 3.5, 18.5, 12.5), 4.5, 4.5);

    // Trigger and vents.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 55, 55));
    p.drawRoundedRect(QRectF(14.5, 16.0, 2.5, 4.5), 1.0, 1.0);
    if (scale >= 2) {
        p.setPen(QPen(QColor(60, 60, 60), line));
        for (double x = 22.5; x <= 27.0; x += 2.0) p.drawLine(QPointF(x, 6.5), QPointF(x, 10.5));
    }
    p.restore();
}

// Opaque pixels keep their colour; the rest become fully transparent, as in a
// classic 256-colour icon with a one-bit mask.
QImage BinaryAlpha(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = QColor::fromRgba(out.pixel(x, y));
            if (c.alpha() < 128) {
                out.setPixel(x, y, qRgba(0, 0, 0, 0));
            } else {
                // Un-premultiply against nothing: the colour as it is, fully opaque.
                out.setPixel(x, y, qRgb(c.red(), c.green(), c.blue()));
            }
        }
    }
    return out;
}

// Reduces the opaque colours to at most 255 by folding the rarest colour into
// its nearest neighbour; index 0 stays free for the transparent pixels.
QImage To256Colours(const QImage& image) {
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) ++count[image.pixel(x, y)];
    std::map<QRgb, QRgb> replace;
    auto distance = [](QRgb a, QRgb b) {
        const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
        return dr * dr + dg * dg + db * db;
    };
    while (count.size() > 255) {
        auto rarest = count.begin();
        for (auto it = count.begin(); it != count.end(); ++it)
            if (it->second < rarest->second) rarest = it;
        auto nearest = count.end();
        for (auto it = count.begin(); it != count.end(); ++it) {
            if (it == rarest) continue;
            if (nearest == count.end() || distance(it->first, rarest->first) < distance(nearest->first, rarest->first))
                nearest = it;
        }
        nearest->second += rarest->second;
        for (auto& [from, to] : replace)
            if (to == rarest->first) to = nearest->first;
        replace[rarest->first] = nearest->first;
        count.erase(rarest);
    }
    QImage out = image;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const auto it = replace.find(out.pixel(x, y));
            if (it != replace.end()) out.setPixel(x, y, it->second);
        }
    }
    return out;
}

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawDrill(p, size / 32.0);
    p.end();
    return To256Colours(BinaryAlpha(image));
}

// --- ICO writer: 8-bit palette images with an AND mask. ---

void Put16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray& out, quint32 v) {
    Put16(out, int(v & 0xFFFF));
    Put16(out, int(v >> 16));
}

QByteArray IconImage(const QImage& image) {
    const int w = image.width(), h = image.height();
    std::vector<QRgb> palette{qRgb(0, 0, 0)};  // index 0: behind the mask
    std::map<QRgb, int> index;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 255 && !index.count(c)) {
                index[c] = int(palette.size());
                palette.push_back(c);
            }
        }
    }
    palette.resize(256, qRgb(0, 0, 0));

    QByteArray out;
    Put32(out, 40);          // BITMAPINFOHEADER
    Put32(out, quint32(w));
    Put32(out, quint32(h * 2));  // colour rows plus mask rows
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    const int colourRow = (w + 3) / 4 * 4;
    const int maskRow = ((w + 31) / 32) * 4;
    Put32(out, quint32((colourRow + maskRow) * h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 256);
    Put32(out, 0);
    for (QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < colourRow; ++x) {
            const QRgb c = x < w ? image.pixel(x, y) : 0;
            out.append(char(x < w && qAlpha(c) == 255 ? index[c] : 0));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskRow, 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) != 255) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray Ico(const std::vector<QImage>& images) {
    QByteArray out;
    Put16(out, 0);
    Put16(out, 1);  // icon
    Put16(out, int(images.size()));
    std::vector<QByteArray> bodies;
    for (const QImage& image : images) bodies.push_back(IconImage(image));
    quint32 offset = 6 + 16 * quint32(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width()));
        out.append(char(images[i].height()));
        out.append(char(0));  // 256 colours
        out.append(char(0));
        Put16(out, 1);
        Put16(out, 8);
        Put32(out, quint32(bodies[i].size()));
        Put32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies) out.append(body);
    return out;
}

// --- The button picture: a dark swirl with dark-red stars on a white oval;
// pure red outside the oval, where the button face shows through. ---

QPolygonF Star(QPointF centre, double outer, double inner) {
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        const double angle = -M_PI / 2 + k * M_PI / 5;
        const double r = k % 2 ? inner : outer;
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    return star;
}

QImage DrawButtonPicture() {
    const QSize size(72, 57);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The swirl: a thick spiral that thins as it curls in. It sits in the
    // upper half, so a caption along the bottom of a button stays readable.
    const QColor ink(35, 30, 45);
    const QPointF centre(36.0, 18.0);
    const int steps = 240;
    std::vector<QPointF> spiral;
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        const double angle = M_PI + t * 2.75 * 2 * M_PI;
        const double r = 12.5 * (1.0 - t) + 0.8;
        spiral.push_back(centre + QPointF(r * std::cos(angle) * 1.6, r * std::sin(angle) * 0.78));
    }
    const int passes = 8;  // drawn in tapering passes
    for (int k = 0; k < passes; ++k) {
        QPainterPath part;
        const int from = k * steps / passes, to = (k + 1) * steps / passes;
        part.moveTo(spiral[std::size_t(from)]);
        for (int e = from + 1; e <= to; ++e) part.lineTo(spiral[std::size_t(e)]);
        p.setPen(QPen(ink, 3.8 - 0.38 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(part);
    }
    // A round end on the outer turn, like a pen stroke's start.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(spiral.front(), 2.6, 2.6);

    // Small dark-red stars around it.
    p.setBrush(QColor(139, 0, 0));
    const QPointF stars[] = {{11, 13}, {61, 13}, {6, 27}, {66, 27},
                             {22, 50}, {50, 50}, {36, 53}};
    for (const QPointF& s : stars) p.drawPolygon(Star(s, 3.2, 1.3));
    p.end();

    // Pure red outside the oval, with a hard edge so no pinkish pixels remain.
    const QRegion oval(QRect(QPoint(1, 1), size - QSize(2, 2)), QRegion::Ellipse);
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            if (!oval.contains(QPoint(x, y))) out.setPixel(x, y, qRgb(255, 0, 0));
    return out;
}

bool Save(const QImage& image, const QString& path, const char* format = "PNG") {
    if (image.save(path, format)) return true;
    std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <output directory>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QImage icon16 = DrawIcon(16);
    const QImage icon32 = DrawIcon(32);
    if (!Save(icon16, dir.filePath("tesmora-16.png")) || !Save(icon32, dir.filePath("tesmora-32.png")) ||
        !Save(DrawButtonPicture(), dir.filePath("command1.png")) ||
        !Save(DrawButtonPicture().convertToFormat(QImage::Format_RGB888), dir.filePath("command1.bmp"), "BMP"))
        return 1;
    QFile ico(dir.filePath("tesmora.ico"));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(Ico({icon16, icon32})) < 0 || !ico.flush()) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(ico.fileName()));
        return 1;
    }
    return 0;
}
