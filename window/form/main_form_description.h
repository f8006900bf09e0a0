#pragma once

// The main window as data: every control's name, kind, text, place and font,
// the colours and the tab order. Each toolkit's window is built from this,
// so the windows of all platforms stay the same. Texts are UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmora::form {

// Places and sizes are in twips: 1440 to the logical inch, so 15 to the
// pixel at 96 DPI and 10 at 144 DPI.
constexpr int TwipsPerInch = 1440;

constexpr int TwipsToPixels(int twips, int dpi) {
    // Rounded to the nearest pixel; exact at 96 and 144 DPI for every
    // size on the form.
    return (twips * dpi + TwipsPerInch / 2) / TwipsPerInch;
}

struct Colour {
    std::uint8_t red, green, blue;
};

struct Font {
    std::string_view face;  // asked for by this name, GB2312 character set
    double points;
    bool bold;
};

enum class Kind { Label, TextField, Button };

struct Rect {
    int left, top, width, height;  // twips
};

struct Control {
    std::string_view name;  // "Label3" for the array Label3, "Text1"
    int index;              // the index within a label array, or -1
    Kind kind;
    std::string_view text;  // caption or initial text
    Rect rect;              // a label sizes itself to its caption from its top-left corner
    std::optional<Font> font;  // empty: the window's own font

    // "Label3_3" for Label3(3), "Text1" for Text1: a name fit for an
    // identifier or an object name.
    std::string ObjectName() const {
        return index < 0 ? std::string(name) : std::string(name) + "_" + std::to_string(index);
    }
};

constexpr std::string_view Caption = "Tesmora";
constexpr int ClientWidth = 4500;   // twips
constexpr int ClientHeight = 4275;  // twips

constexpr Colour Background{128, 128, 128};
constexpr Colour Foreground{255, 255, 255};
constexpr Colour LabelText{0, 255, 0};
constexpr Colour FieldBackground{255, 255, 255};
constexpr Colour FieldText{0, 0, 0};
// The colour of the button picture that is drawn transparent.
constexpr Colour PictureTransparent{255, 0, 0};

// The window's own font, for the controls that name none.
constexpr Font WindowFont{"宋体", 9, false};
constexpr Font LabelFont{"宋体", 14.25, true};
constexpr Font UnitFont{"宋体", 15, true};
constexpr Font FieldFont{"黑体", 14.25, true};

// In creation order, which is the order they are listed in the form.
constexpr std::array<Control, 14> Controls{{
    {"Label4", -1, Kind::Label, "输出频率 ：", {240, 480, 1665, 285}, LabelFont},
    {"Text1", -1, Kind::TextField, "50", {2520, 450, 1095, 405}, FieldFont},
    {"Label3", 3, Kind::Label, "Hz", {3960, 480, 330, 300}, UnitFont},
    {"Label1", 0, Kind::Label, "0-180°分成 ：", {240, 1200, 2190, 285}, LabelFont},
    {"Text2", -1, Kind::TextField, "200", {2520, 1170, 1095, 405}, FieldFont},
    {"Label3", 0, Kind::Label, "份", {3960, 1200, 315, 300}, UnitFont},
    {"Label1", 1, Kind::Label, "（即脉冲个数）", {600, 1560, 1260, 180}, std::nullopt},
    {"Label2", 0, Kind::Label, "方波幅值Udc：", {120, 1920, 1995, 285}, LabelFont},
    {"Text3", -1, Kind::TextField, "300", {2520, 1890, 1095, 405}, FieldFont},
    {"Label3", 2, Kind::Label, "V", {3960, 1920, 165, 300}, UnitFont},
    {"Label2", 1, Kind::Label, "正弦波幅值Usin：", {120, 2640, 2460, 285}, LabelFont},
    {"Text4", -1, Kind::TextField, "220", {2520, 2610, 1095, 405}, FieldFont},
    {"Label3", 1, Kind::Label, "V", {3960, 2640, 165, 300}, UnitFont},
    {"Command1", -1, Kind::Button, "生成文件", {1320, 3480, 1575, 615}, LabelFont},
}};

// The controls that take the focus, in tab order. Text1 has the focus at start.
constexpr std::array<std::string_view, 5> TabOrder{"Text1", "Text2", "Command1", "Text4", "Text3"};

// The fields whose texts a run reads, in the order GenerateTables takes
// them: frequency, divisions, Udc, Usin. Unlike the tab order.
constexpr std::array<std::string_view, 4> RunFields{"Text1", "Text2", "Text3", "Text4"};

// Which label names each field, for screen readers.
struct Buddy {
    std::string_view field;
    std::string_view label;  // an object name
};
constexpr std::array<Buddy, 4> FieldLabels{{
    {"Text1", "Label4"},
    {"Text2", "Label1_0"},
    {"Text3", "Label2_0"},
    {"Text4", "Label2_1"},
}};

// The control that Esc clicks; the form has no default button.
constexpr std::string_view CancelButton = "Command1";

// Finds a control by its object name; nullptr when there is none.
constexpr const Control* Find(std::string_view objectName) {
    for (const Control& control : Controls) {
        const bool matches =
            control.index < 0
                ? control.name == objectName
                : objectName.size() == control.name.size() + 2 &&
                      objectName.substr(0, control.name.size()) == control.name &&
                      objectName[control.name.size()] == '_' &&
                      objectName.back() == static_cast<char>('0' + control.index);
        if (matches) return &control;
    }
    return nullptr;
}

}  // namespace tesmora::form
