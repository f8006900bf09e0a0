// The window as a user meets it: driven by key presses and clicks on the
// offscreen platform, in a scratch working directory.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

#include "main_form.h"
#include "picture_button.h"
#include "qt_translation.h"
#include "run_error.h"

namespace {

const QString HexName = QString::fromUtf8("SPWM脉宽数组表16进制.txt");
const QString DecName = QString::fromUtf8("SPWM脉宽数组表10进制.txt");
const QStringList FieldNames{"Text1", "Text2", "Text3", "Text4"};

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing " + path.toUtf8() + ">";
    return file.readAll();
}

QByteArray Golden(const QString& name) {
    return ReadBytes(QStringLiteral(TESMORA_GOLDEN_DIR "/") + name);
}

QString Message(tesmora::RunError::Kind kind, const std::string& fileName = {},
                const std::string& reason = {}) {
    return QString::fromStdString(tesmora::DescribeRunError(kind, fileName, reason));
}

// Answers every message box that comes up while it lives, the way a user
// would (with its OK button), and keeps what the boxes and their buttons said.
class MessageBoxWatch {
public:
    MessageBoxWatch() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    QStringList texts;
    QStringList buttonTexts;
    bool allModal = true;
    QPointer<QWidget> lastParent;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        texts << box->text();
        allModal = allModal && box->isModal();
        lastParent = box->parentWidget();
        for (QAbstractButton* button : box->buttons()) buttonTexts << button->text();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->close();
    }

    QTimer timer_;
};

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithItsTextsAndFocus();
    void typingAtStartReplacesText1();
    void tabGoesRoundInItsOrder();
    void writesBothFilesOnEscOrClick_data();
    void writesBothFilesOnEscOrClick();
    void enterWritesNothing();
    void zeroDivisorIsReported_data();
    void zeroDivisorIsReported();
    void overflowLeavesEarlierFilesAlone_data();
    void overflowLeavesEarlierFilesAlone();
    void clearedFieldsWriteAnEmptyTable();
    void fileErrorIsReportedAndWindowCarriesOn();
    void isAFixedToolWindow();
    void controlsSitWhereTheyShould_data();
    void controlsSitWhereTheyShould();
    void labelsFitTheirCaptions();
    void coloursAndCornerPicture();
    void fieldsLookAndTakeLongTexts();
    void fontsResolveToChineseFaces_data();
    void fontsResolveToChineseFaces();
    void buttonPictureShowsTheFaceThroughRed();
    void buttonCaptionIsPaintedInItsFont();
    void fieldsAreNamedByTheirLabels_data();
    void fieldsAreNamedByTheirLabels();
    void closingTheWindowEndsTheEventLoop();

private:
    QLineEdit* Field(const QString& name) const { return form_->findChild<QLineEdit*>(name); }
    tesmora::PictureButton* Button() const {
        return form_->findChild<tesmora::PictureButton*>("Command1");
    }
    QString Path(const QString& name) const { return QDir(dir_->path()).filePath(name); }
    bool AnyTableFile() const {
        return QFile::exists(Path(HexName)) || QFile::exists(Path(DecName));
    }
    void Press(QWidget* target, Qt::Key key) {
        target->setFocus();
        QTest::keyClick(target, key);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<tesmora::MainForm> form_;
};

void MainFormTest::initTestCase() {
    // As the program does at start: Qt's own texts in Chinese.
    QVERIFY2(tesmora::InstallQtChineseTranslation(*QCoreApplication::instance()),
             "Qt's Chinese translation (qt6-translations-l10n) is not installed");
    tesmora::UseWindowFontThroughout();
}

void MainFormTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    previousDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
    form_ = std::make_unique<tesmora::MainForm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void MainFormTest::cleanup() {
    form_.reset();
    QDir::setCurrent(previousDir_);
    dir_.reset();
}

void MainFormTest::opensWithItsTextsAndFocus() {
    QCOMPARE(Field("Text1")->text(), QString("50"));
    QCOMPARE(Field("Text2")->text(), QString("200"));
    QCOMPARE(Field("Text3")->text(), QString("300"));
    QCOMPARE(Field("Text4")->text(), QString("220"));
    QCOMPARE(QApplication::focusWidget(), Field("Text1"));
    QCOMPARE(Field("Text1")->selectedText(), QString("50"));
    QCOMPARE(form_->windowTitle(), QString("Tesmora"));
    QVERIFY(!AnyTableFile());
}

// Text1 starts with all of its text selected, as the Win32 window does, and
// Tab selects all of the next field: typed digits replace the texts.
void MainFormTest::typingAtStartReplacesText1() {
    MessageBoxWatch boxes;
    QTest::keyClicks(QApplication::focusWidget(), "10");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "39");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(Field("Text1")->text(), QString("10"));
    QCOMPARE(Field("Text2")->text(), QString("39"));
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(ReadBytes(Path(HexName)), Golden("10_39_300_220.hex.txt"));
    QCOMPARE(ReadBytes(Path(DecName)), Golden("10_39_300_220.dec.txt"));
}

void MainFormTest::tabGoesRoundInItsOrder() {
    const QList<QWidget*> order{Field("Text2"), Button(), Field("Text4"), Field("Text3"),
                                Field("Text1"), Field("Text2")};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    const QList<QWidget*> back{Field("Text1"), Field("Text3"), Field("Text4"), Button()};
    for (QWidget* expected : back) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
}

void MainFormTest::writesBothFilesOnEscOrClick_data() {
    QTest::addColumn<QString>("trigger");  // the control that has the focus, or "click"
    QTest::addColumn<QStringList>("texts");  // Text1..Text4
    QTest::addColumn<QString>("golden");

    const QStringList defaults{"50", "200", "300", "220"};
    QTest::newRow("Esc in Text1, defaults") << "Text1" << defaults << "50_200_300_220";
    QTest::newRow("Esc in Text2") << "Text2" << QStringList{"50", "20", "300", "220"}
                                  << "50_20_300_220";
    // A negative Udc (Text3) and a negative Usin (Text4) give different
    // tables, so these two rows also tell the fields' order apart.
    QTest::newRow("Esc in Text3") << "Text3" << QStringList{"50", "20", "-300", "220"}
                                  << "50_20_-300_220";
    QTest::newRow("Esc in Text4") << "Text4" << QStringList{"50", "200", "300", "-220"}
                                  << "50_200_300_-220";
    QTest::newRow("Esc on the button") << "Command1" << QStringList{"10", "39", "300", "220"}
                                       << "10_39_300_220";
    QTest::newRow("click") << "click" << QStringList{"50", "3", "300", "220"} << "50_3_300_220";
}

void MainFormTest::writesBothFilesOnEscOrClick() {
    QFETCH(QString, trigger);
    QFETCH(QStringList, texts);
    QFETCH(QString, golden);
    for (int i = 0; i < 4; ++i) Field(FieldNames[i])->setText(texts[i]);

    MessageBoxWatch boxes;
    if (trigger == "click") {
        QTest::mouseClick(Button(), Qt::LeftButton);
    } else {
        QWidget* target = trigger == "Command1" ? static_cast<QWidget*>(Button()) : Field(trigger);
        Press(target, Qt::Key_Escape);
    }

    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(ReadBytes(Path(HexName)), Golden(golden + ".hex.txt"));
    QCOMPARE(ReadBytes(Path(DecName)), Golden(golden + ".dec.txt"));
    QVERIFY(form_->isVisible());
    for (int i = 0; i < 4; ++i) QCOMPARE(Field(FieldNames[i])->text(), texts[i]);
}

void MainFormTest::enterWritesNothing() {
    MessageBoxWatch boxes;
    for (const QString& name : FieldNames) {
        Press(Field(name), Qt::Key_Return);
        Press(Field(name), Qt::Key_Enter);
    }
    QVERIFY(!AnyTableFile());
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(form_->isVisible());
}

void MainFormTest::zeroDivisorIsReported_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("frequency 0") << "Text1";
    QTest::newRow("Udc 0") << "Text3";
}

void MainFormTest::zeroDivisorIsReported() {
    QFETCH(QString, field);
    Field(field)->setText("0");

    MessageBoxWatch boxes;
    QTest::mouseClick(Button(), Qt::LeftButton);

    QCOMPARE(boxes.texts, QStringList{Message(tesmora::RunError::Kind::ArithmeticFault)});
    // One button, in the window's language.
    QCOMPARE(boxes.buttonTexts, QStringList{QString::fromUtf8("确定")});
    QVERIFY(boxes.allModal);
    QCOMPARE(boxes.lastParent.data(), static_cast<QWidget*>(form_.get()));
    QCOMPARE(ReadBytes(Path(HexName)), QByteArray("SPWMTABLE[]={\r\n"));
    QCOMPARE(ReadBytes(Path(DecName)), QByteArray("SPWMTABLE[]={\r\n"));
    QVERIFY(form_->isVisible());
    QCOMPARE(Field(field)->text(), QString("0"));
}

void MainFormTest::overflowLeavesEarlierFilesAlone_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("Text1 32768") << "Text1" << "32768";
    QTest::newRow("Text2 32767.5 rounds up") << "Text2" << "32767.5";
    QTest::newRow("Text3 -32769") << "Text3" << "-32769";
    QTest::newRow("Text4 1e6") << "Text4" << "1e6";
}

void MainFormTest::overflowLeavesEarlierFilesAlone() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    MessageBoxWatch boxes;
    Press(Field("Text1"), Qt::Key_Escape);  // an earlier, good run
    QCOMPARE(boxes.texts, QStringList());
    const QByteArray hex = ReadBytes(Path(HexName));
    const QByteArray dec = ReadBytes(Path(DecName));
    QCOMPARE(hex, Golden("50_200_300_220.hex.txt"));

    Field(field)->setText(text);
    Press(Field(field), Qt::Key_Escape);

    QCOMPARE(boxes.texts, QStringList{Message(tesmora::RunError::Kind::Overflow)});
    QCOMPARE(ReadBytes(Path(HexName)), hex);
    QCOMPARE(ReadBytes(Path(DecName)), dec);
    QVERIFY(form_->isVisible());
}

void MainFormTest::clearedFieldsWriteAnEmptyTable() {
    for (const QString& name : FieldNames) {
        Field(name)->setFocus();
        QTest::keyClick(Field(name), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Field(name), Qt::Key_Delete);
        QCOMPARE(Field(name)->text(), QString());
    }
    MessageBoxWatch boxes;
    QTest::mouseClick(Button(), Qt::LeftButton);

    QCOMPARE(boxes.texts, QStringList());
    // With no pulses only the header and closing lines remain, whatever the
    // other values are.
    QCOMPARE(ReadBytes(Path(HexName)), Golden("50_0_300_220.hex.txt"));
    QCOMPARE(ReadBytes(Path(DecName)), Golden("50_0_300_220.dec.txt"));
}

void MainFormTest::fileErrorIsReportedAndWindowCarriesOn() {
    // A directory in the way of the hexadecimal file: creating it fails, for
    // root too.
    QVERIFY(QDir(dir_->path()).mkdir(HexName));
    MessageBoxWatch boxes;
    QTest::mouseClick(Button(), Qt::LeftButton);

    QCOMPARE(boxes.texts.size(), 1);
    const QString prefix = Message(tesmora::RunError::Kind::FileError, HexName.toStdString());
    QVERIFY2(boxes.texts[0].startsWith(prefix), qPrintable(boxes.texts[0]));
    QVERIFY2(boxes.texts[0].size() > prefix.size(), "the system's reason is missing");

    QVERIFY(QDir(dir_->path()).rmdir(HexName));
    // The offscreen platform does not hand activation back when a box
    // closes; a window manager does.
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Press(Field("Text2"), Qt::Key_Escape);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(ReadBytes(Path(HexName)), Golden("50_200_300_220.hex.txt"));
    QCOMPARE(ReadBytes(Path(DecName)), Golden("50_200_300_220.dec.txt"));
}

void MainFormTest::isAFixedToolWindow() {
    QCOMPARE(form_->size(), QSize(300, 285));
    QCOMPARE(form_->minimumSize(), QSize(300, 285));
    QCOMPARE(form_->maximumSize(), QSize(300, 285));
    const Qt::WindowFlags flags = form_->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    const QIcon icon = form_->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
}

void MainFormTest::controlsSitWhereTheyShould_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");  // left, top, width, height
    QTest::newRow("Text1") << "Text1" << QRect(2520, 450, 1095, 405);
    QTest::newRow("Text2") << "Text2" << QRect(2520, 1170, 1095, 405);
    QTest::newRow("Text3") << "Text3" << QRect(2520, 1890, 1095, 405);
    QTest::newRow("Text4") << "Text4" << QRect(2520, 2610, 1095, 405);
    QTest::newRow("Command1") << "Command1" << QRect(1320, 3480, 1575, 615);
    // Labels size themselves to their captions: only the corner is fixed.
    QTest::newRow("Label4") << "Label4" << QRect(240, 480, 0, 0);
    QTest::newRow("Label3(3)") << "Label3_3" << QRect(3960, 480, 0, 0);
    QTest::newRow("Label1(0)") << "Label1_0" << QRect(240, 1200, 0, 0);
    QTest::newRow("Label3(0)") << "Label3_0" << QRect(3960, 1200, 0, 0);
    QTest::newRow("Label1(1)") << "Label1_1" << QRect(600, 1560, 0, 0);
    QTest::newRow("Label2(0)") << "Label2_0" << QRect(120, 1920, 0, 0);
    QTest::newRow("Label3(2)") << "Label3_2" << QRect(3960, 1920, 0, 0);
    QTest::newRow("Label2(1)") << "Label2_1" << QRect(120, 2640, 0, 0);
    QTest::newRow("Label3(1)") << "Label3_1" << QRect(3960, 2640, 0, 0);
}

void MainFormTest::controlsSitWhereTheyShould() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->pos(), QPoint(twips.x() / 15, twips.y() / 15));
    if (twips.width() > 0) QCOMPARE(control->size(), QSize(twips.width() / 15, twips.height() / 15));
}

void MainFormTest::labelsFitTheirCaptions() {
    const QList<QLabel*> labels = form_->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 9);
    QList<QWidget*> others;
    for (const QString& name : FieldNames) others << Field(name);
    others << Button();
    for (QLabel* label : labels) {
        const QFontMetrics metrics(label->font());
        const QString name = label->objectName();
        QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(name));
        QVERIFY2(label->height() >= metrics.height(), qPrintable(name));
        QVERIFY2(form_->rect().contains(label->geometry()), qPrintable(name));
        for (QWidget* other : others)
            QVERIFY2(!label->geometry().intersects(other->geometry()), qPrintable(name));
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    }
}

void MainFormTest::coloursAndCornerPicture() {
    const QImage shot = form_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(300, 285));
    // Background: a spot with nothing on it.
    QCOMPARE(QColor(shot.pixel(250, 270)), QColor(128, 128, 128));
    QCOMPARE(QColor(shot.pixel(299, 150)), QColor(128, 128, 128));

    // The program icon at the top-left corner, on the grey.
    const QImage icon = QImage(":/tesmora-32.png").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(icon.size(), QSize(32, 32));
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb want = qAlpha(icon.pixel(x, y)) == 255 ? icon.pixel(x, y) : qRgb(128, 128, 128);
            opaque += qAlpha(icon.pixel(x, y)) == 255;
            QCOMPARE(QColor(shot.pixel(x, y)), QColor(want));
        }
    }
    QVERIFY(opaque > 100);

    // Labels: green text on the grey, nothing else. Thin strokes blend with
    // the grey at their edges, so count pure green over all of them.
    int pureGreen = 0;
    for (QLabel* label : form_->findChildren<QLabel*>()) {
        const QRect r = label->geometry();
        int greenish = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c(shot.pixel(x, y));
                pureGreen += c == QColor(0, 255, 0);
                greenish += c.green() > c.red() + 60;
                QVERIFY2(c.red() == c.blue() && c.red() <= 128 && c.green() >= c.red(),
                         qPrintable(label->objectName()));
            }
        }
        QVERIFY2(greenish > 10, qPrintable(label->objectName()));
    }
    QVERIFY(pureGreen > 100);
    // Fields are white inside.
    for (const QString& name : FieldNames) {
        const QRect r = Field(name)->geometry();
        QCOMPARE(QColor(shot.pixel(r.left() + 6, r.center().y())), QColor(255, 255, 255));
    }
}

void MainFormTest::fieldsLookAndTakeLongTexts() {
    for (const QString& name : FieldNames) {
        QLineEdit* field = Field(name);
        QCOMPARE(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(!field->isReadOnly());
        const QString longText(40000, QLatin1Char('7'));
        field->setText(longText);
        QCOMPARE(field->text(), longText);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "12");
        QCOMPARE(field->text().size(), 40002);
    }
}

void MainFormTest::fontsResolveToChineseFaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("style");  // "song", "hei" or "small song"
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Label4") << "Label4" << "song" << 14.25 << true;
    QTest::newRow("Label3(3)") << "Label3_3" << "song" << 15.0 << true;
    QTest::newRow("Label1(0)") << "Label1_0" << "song" << 14.25 << true;
    QTest::newRow("Label3(0)") << "Label3_0" << "song" << 15.0 << true;
    QTest::newRow("Label1(1)") << "Label1_1" << "song" << 9.0 << false;
    QTest::newRow("Label2(0)") << "Label2_0" << "song" << 14.25 << true;
    QTest::newRow("Label3(2)") << "Label3_2" << "song" << 15.0 << true;
    QTest::newRow("Label2(1)") << "Label2_1" << "song" << 14.25 << true;
    QTest::newRow("Label3(1)") << "Label3_1" << "song" << 15.0 << true;
    QTest::newRow("Command1") << "Command1" << "song" << 14.25 << true;
    QTest::newRow("Text1") << "Text1" << "hei" << 14.25 << true;
    QTest::newRow("Text4") << "Text4" << "hei" << 14.25 << true;
}

void MainFormTest::fontsResolveToChineseFaces() {
    QFETCH(QString, name);
    QFETCH(QString, style);
    QFETCH(double, points);
    QFETCH(bool, bold);
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    const QFontInfo info(control->font());
    // Song (Ming) faces stand in for 宋体, Hei faces for 黑体.
    const QStringList song{"SimSun", "宋体", "AR PL UMing CN", "AR PL SungtiL GB",
                           "Noto Serif CJK SC"};
    const QStringList hei{"SimHei", "黑体", "WenQuanYi Zen Hei", "Noto Sans CJK SC"};
    QVERIFY2((style == "hei" ? hei : song).contains(info.family()), qPrintable(info.family()));
    // The same face as the labels, not just one of the same style.
    if (style == "song") QCOMPARE(info.family(), QFontInfo(form_->findChild<QLabel*>("Label4")->font()).family());
    QCOMPARE(info.pointSizeF(), points);
    QCOMPARE(info.bold(), bold);

    // Every character shown must be in that face: no boxes.
    QString shown;
    if (auto* label = qobject_cast<QLabel*>(control)) shown = label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) shown = button->text();
    if (qobject_cast<QLineEdit*>(control)) shown = "0123456789.-+eE";
    const QRawFont raw = QRawFont::fromFont(control->font());
    QVERIFY(raw.isValid());
    for (const QChar c : shown)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(name + ": " + QString(c)));
}

void MainFormTest::buttonPictureShowsTheFaceThroughRed() {
    tesmora::PictureButton* button = Button();
    QCOMPARE(button->text(), QString::fromUtf8("生成文件"));
    QCOMPARE(button->cursor().shape(), Qt::ArrowCursor);

    const QImage source(":/command1.png");
    QCOMPARE(source.size(), QSize(72, 57));
    const QImage shown = button->Picture().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), QSize(72, 57));
    int red = 0;
    for (int y = 0; y < 57; ++y) {
        for (int x = 0; x < 72; ++x) {
            const bool isRed = (source.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
            red += isRed;
            QCOMPARE(qAlpha(shown.pixel(x, y)), isRed ? 0 : 255);
        }
    }
    QVERIFY(red > 200);

    // On screen: the picture's white and dark ink are there, its red is not.
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int white = 0, ink = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QColor c(face.pixel(x, y));
            QVERIFY2(c != QColor(255, 0, 0), qPrintable(QString("red at %1,%2").arg(x).arg(y)));
            white += c == QColor(255, 255, 255);
            ink += c.lightness() < 60;
        }
    }
    QVERIFY(white > 300);
    QVERIFY(ink > 50);
}

namespace {

// How much a button's caption darkens its face: the button against a twin
// of the same size and picture with no caption.
int CaptionInk(const QImage& withCaption, const QImage& without) {
    int ink = 0;
    for (int y = 0; y < withCaption.height(); ++y)
        for (int x = 0; x < withCaption.width(); ++x)
            ink += std::abs(qGray(withCaption.pixel(x, y)) - qGray(without.pixel(x, y)));
    return ink;
}

// A hidden twin beside the button, so it has the same palette and style.
QImage Face(const QString& caption, const QFont& font, const tesmora::PictureButton& like) {
    tesmora::PictureButton twin(caption, like.parentWidget());
    twin.hide();
    twin.setFont(font);
    twin.resize(like.size());
    twin.SetPicture(like.Picture().toImage(), Qt::transparent);
    return twin.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void MainFormTest::buttonCaptionIsPaintedInItsFont() {
    // The button paints its own face; its caption must come out in the bold
    // Song face it is given, as the labels do, not in the style's font.
    tesmora::PictureButton* button = Button();
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage bare = Face(QString(), button->font(), *button);
    QFont regular = button->font();
    regular.setBold(false);
    const int ink = CaptionInk(shown, bare);
    const int boldInk = CaptionInk(Face(button->text(), button->font(), *button), bare);
    const int regularInk = CaptionInk(Face(button->text(), regular, *button), bare);
    QVERIFY2(ink > 0, "no caption on the face");
    QCOMPARE(ink, boldInk);
    // Bold strokes carry clearly more ink than regular ones.
    QVERIFY2(ink * 10 > regularInk * 14,
             qPrintable(QString("caption ink %1, regular %2").arg(ink).arg(regularInk)));
}

void MainFormTest::fieldsAreNamedByTheirLabels_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");  // object name
    QTest::addColumn<QString>("caption");
    QTest::newRow("Text1") << "Text1" << "Label4" << QString::fromUtf8("输出频率 ：");
    QTest::newRow("Text2") << "Text2" << "Label1_0" << QString::fromUtf8("0-180°分成 ：");
    QTest::newRow("Text3") << "Text3" << "Label2_0" << QString::fromUtf8("方波幅值Udc：");
    QTest::newRow("Text4") << "Text4" << "Label2_1" << QString::fromUtf8("正弦波幅值Usin：");
}

void MainFormTest::fieldsAreNamedByTheirLabels() {
    QFETCH(QString, field);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    auto* name = form_->findChild<QLabel*>(label);
    QVERIFY(name);
    QCOMPARE(name->buddy(), Field(field));
    QCOMPARE(name->text(), caption);

    // What a screen reader gets: the field's accessible name, and the label
    // that names it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Field(field));
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    QList<QAccessibleInterface*> labelledBy;
    for (const auto& relation : accessible->relations(QAccessible::Label))
        labelledBy << relation.first;
    QCOMPARE(labelledBy.size(), 1);
    QCOMPARE(labelledBy.first()->object(), static_cast<QObject*>(name));
    // The label takes no focus of its own for it.
    QCOMPARE(name->focusPolicy(), Qt::NoFocus);
}

void MainFormTest::closingTheWindowEndsTheEventLoop() {
    QVERIFY(QApplication::quitOnLastWindowClosed());
    bool watchdogFired = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        QApplication::exit(1);
    });
    watchdog.start(20000);
    // Closed as the window system does when the user clicks the close button.
    QTimer::singleShot(0, form_.get(), [this] { form_->windowHandle()->close(); });
    const int result = QApplication::exec();
    QVERIFY2(!watchdogFired, "the event loop went on after the window closed");
    QCOMPARE(result, 0);
    QVERIFY(!form_->isVisible());
}

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
