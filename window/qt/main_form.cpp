#include "main_form.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>
#include <QStringList>

#include <limits>
#include <new>

#include "chinese_fonts.h"
#include "generate_tables.h"
#include "main_form_description.h"
#include "run_error.h"

// Resources compiled into a static library need an explicit start-up call,
// made from the global namespace.
static void InitPictures() { Q_INIT_RESOURCE(tesmora); }

namespace tesmora {

namespace {

// Sizes and positions are given in twips, 15 to the pixel.
constexpr int Px(int twips) { return twips / 15; }

QColor ToQColor(form::Colour colour) { return QColor(colour.red, colour.green, colour.blue); }

QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont ToQFont(const form::Font& font) {
    QFont result(ChineseFamily(ToQString(font.face)));
    result.setPointSizeF(font.points);
    result.setBold(font.bold);
    // The CJK faces have no hints of their own; FreeType's auto-hinter would
    // first study dozens of glyphs spread over a 20 MB font file, which
    // costs start-up time and megabytes of memory for no visible gain at
    // these sizes.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

// Reads one of the program's own PNG pictures with Qt's built-in PNG
// reader. Left to guess the format, Qt would load every image format plugin
// (and the JPEG library) just to ask each whether it can read the file.
QImage ReadPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// A label sizes itself to its caption, from its top-left corner.
QLabel* MakeLabel(QWidget* parent, const form::Control& control) {
    auto* label = new QLabel(ToQString(control.text), parent);
    if (control.font) label->setFont(ToQFont(*control.font));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(form::LabelText));
    label->setPalette(palette);
    label->move(Px(control.rect.left), Px(control.rect.top));
    label->adjustSize();
    return label;
}

QLineEdit* MakeField(QWidget* parent, const form::Control& control) {
    auto* field = new QLineEdit(parent);
    if (control.font) field->setFont(ToQFont(*control.font));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, ToQColor(form::FieldBackground));
    palette.setColor(QPalette::Text, ToQColor(form::FieldText));
    field->setPalette(palette);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(std::numeric_limits<int>::max());  // no cap on what can be typed
    field->setText(ToQString(control.text));
    return field;
}

}  // namespace

void UseWindowFontThroughout() {
    QApplication::setFont(ToQFont(form::WindowFont));
}

MainForm::MainForm(QWidget* parent) : QWidget(parent) {
    InitPictures();

    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(ToQString(form::Caption));
    // A tool window with a caption and a close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Qt leaves tool windows out of "last window closed"; this one is the
    // program, so closing it must end the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(Px(form::ClientWidth), Px(form::ClientHeight));

    picture_ = QPixmap::fromImage(ReadPng(QStringLiteral(":/tesmora-32.png")));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(ReadPng(QStringLiteral(":/tesmora-16.png"))));
    icon.addPixmap(picture_);
    setWindowIcon(icon);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(form::Background));
    palette.setColor(QPalette::WindowText, ToQColor(form::Foreground));
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(ToQFont(form::WindowFont));

    for (const form::Control& control : form::Controls) {
        QWidget* widget = nullptr;
        switch (control.kind) {
        case form::Kind::Label:
            widget = MakeLabel(this, control);
            break;
        case form::Kind::TextField:
            widget = MakeField(this, control);
            break;
        case form::Kind::Button:
            Command1 = new PictureButton(ToQString(control.text), this);
            if (control.font) Command1->setFont(ToQFont(*control.font));
            widget = Command1;
            break;
        }
        widget->setObjectName(QString::fromStdString(control.ObjectName()));
        if (control.kind != form::Kind::Label) {
            widget->setGeometry(Px(control.rect.left), Px(control.rect.top),
                                Px(control.rect.width), Px(control.rect.height));
        }
    }
    // Screen readers announce each field by the label that names it.
    for (const form::Buddy& buddy : form::FieldLabels) {
        findChild<QLabel*>(ToQString(buddy.label))
            ->setBuddy(findChild<QLineEdit*>(ToQString(buddy.field)));
    }
    for (std::size_t k = 0; k < form::RunFields.size(); ++k) {
        runFields_[k] = findChild<QLineEdit*>(ToQString(form::RunFields[k]));
    }

    Command1->SetPicture(ReadPng(QStringLiteral(":/command1.png")),
                         ToQColor(form::PictureTransparent));
    Command1->setCursor(Qt::ArrowCursor);
    Command1->setAutoDefault(false);  // no default button: Enter does nothing
    connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);

    // Esc anywhere in the window is a click on the button.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, Command1, &QPushButton::click);

    QWidget* previous = nullptr;
    for (std::string_view name : form::TabOrder) {
        QWidget* next = findChild<QWidget*>(ToQString(name));
        if (previous) setTabOrder(previous, next);
        previous = next;
    }
    QWidget* first = findChild<QWidget*>(ToQString(form::TabOrder.front()));
    first->setFocus();
    // All of its text selected, as when Tab moves into a field: typing replaces it.
    if (auto* field = qobject_cast<QLineEdit*>(first)) field->selectAll();
}

void MainForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void MainForm::Command1_Click() {
    try {
        // Text3 is Udc and Text4 is Usin, unlike the tab order.
        GenerateTables(runFields_[0]->text().toStdString(), runFields_[1]->text().toStdString(),
                       runFields_[2]->text().toStdString(), runFields_[3]->text().toStdString());
    } catch (const RunError& error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    } catch (const std::bad_alloc&) {
        // Out of Qt's event loop no exception may pass: said like a failed run.
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(OutOfMemoryText));
    }
}

}  // namespace tesmora
