#include "main_form.h"

#include <QFont>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QStringList>

#include <limits>

#include "generate_tables.h"
#include "run_error.h"

// Resources compiled into a static library need an explicit start-up call,
// made from the global namespace.
static void InitPictures() { Q_INIT_RESOURCE(tesmora); }

namespace tesmora {

namespace {

// Sizes and positions are given in twips, 15 to the pixel.
constexpr int Px(int twips) { return twips / 15; }

const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

QFont ChineseFont(const QString& family, double points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont SongBold(double points) { return ChineseFont(QStringLiteral("宋体"), points, true); }
QFont HeiBold(double points) { return ChineseFont(QStringLiteral("黑体"), points, true); }

// A label sizes itself to its caption, from its top-left corner.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left,
                  int top, const QFont* font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (font) label->setFont(*font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kGreen);
    label->setPalette(palette);
    label->move(Px(left), Px(top));
    label->adjustSize();
    return label;
}

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text, int left, int top,
                     int width, int height) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFont(HeiBold(14.25));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kWhite);
    palette.setColor(QPalette::Text, kBlack);
    field->setPalette(palette);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(std::numeric_limits<int>::max());  // no cap on what can be typed
    field->setText(text);
    field->setGeometry(Px(left), Px(top), Px(width), Px(height));
    return field;
}

}  // namespace

void InstallChineseFontSubstitutes() {
    // Windows has the fonts themselves; elsewhere take a Song/Ming face for
    // 宋体 and a Hei face for 黑体, whichever is installed first.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("AR PL UMing CN"),
                                QStringLiteral("AR PL SungtiL GB"),
                                QStringLiteral("Noto Serif CJK SC"),
                                QStringLiteral("WenQuanYi Zen Hei")});
    QFont::insertSubstitutions(QStringLiteral("黑体"),
                               {QStringLiteral("SimHei"), QStringLiteral("WenQuanYi Zen Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Droid Sans Fallback")});
}

MainForm::MainForm(QWidget* parent) : QWidget(parent) {
    InitPictures();
    InstallChineseFontSubstitutes();

    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tesmora"));
    // A tool window with a caption and a close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Qt leaves tool windows out of "last window closed"; this one is the
    // program, so closing it must end the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(Px(4500), Px(4275));

    QIcon icon;
    icon.addFile(QStringLiteral(":/tesmora-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/tesmora-32.png"), QSize(32, 32));
    setWindowIcon(icon);
    picture_ = QPixmap(QStringLiteral(":/tesmora-32.png"));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kGrey);
    palette.setColor(QPalette::WindowText, kWhite);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(ChineseFont(QStringLiteral("宋体"), 9, false));

    const QFont song = SongBold(14.25);
    const QFont unit = SongBold(15);
    Label4 = MakeLabel(this, "Label4", QStringLiteral("输出频率 ："), 240, 480, &song);
    Text1 = MakeField(this, "Text1", QStringLiteral("50"), 2520, 450, 1095, 405);
    Label3_3 = MakeLabel(this, "Label3_3", QStringLiteral("Hz"), 3960, 480, &unit);
    Label1_0 = MakeLabel(this, "Label1_0", QStringLiteral("0-180°分成 ："), 240, 1200, &song);
    Text2 = MakeField(this, "Text2", QStringLiteral("200"), 2520, 1170, 1095, 405);
    Label3_0 = MakeLabel(this, "Label3_0", QStringLiteral("份"), 3960, 1200, &unit);
    Label1_1 = MakeLabel(this, "Label1_1", QStringLiteral("（即脉冲个数）"), 600, 1560, nullptr);
    Label2_0 = MakeLabel(this, "Label2_0", QStringLiteral("方波幅值Udc："), 120, 1920, &song);
    Text3 = MakeField(this, "Text3", QStringLiteral("300"), 2520, 1890, 1095, 405);
    Label3_2 = MakeLabel(this, "Label3_2", QStringLiteral("V"), 3960, 1920, &unit);
    Label2_1 = MakeLabel(this, "Label2_1", QStringLiteral("正弦波幅值Usin："), 120, 2640, &song);
    Text4 = MakeField(this, "Text4", QStringLiteral("220"), 2520, 2610, 1095, 405);
    Label3_1 = MakeLabel(this, "Label3_1", QStringLiteral("V"), 3960, 2640, &unit);

    Command1 = new PictureButton(QStringLiteral("生成文件"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(song);
    Command1->SetPicture(QImage(QStringLiteral(":/command1.png")), QColor(255, 0, 0));
    Command1->setCursor(Qt::ArrowCursor);
    Command1->setAutoDefault(false);  // no default button: Enter does nothing
    Command1->setGeometry(Px(1320), Px(3480), Px(1575), Px(615));
    connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);

    // Esc anywhere in the window is a click on the button.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, Command1, &QPushButton::click);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Text4);
    setTabOrder(Text4, Text3);
    Text1->setFocus();
}

void MainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void MainForm::Command1_Click() {
    try {
        // Text3 is Udc and Text4 is Usin, unlike the tab order.
        GenerateTables(Text1->text().toStdString(), Text2->text().toStdString(),
                       Text3->text().toStdString(), Text4->text().toStdString());
    } catch (const RunError& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
}

}  // namespace tesmora
