// The Win32 window from inside its process, where window messages, tab
// items, styles, fonts and rectangles can be read exactly. The same checks
// with real key presses are in scripts/windows-window-test.sh. Runs under
// Wine on a display; TESMORA_EXPECTED_DPI names the DPI the display has.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main_form.h"
#include "main_form_description.h"
#include "run_error.h"
#include "wide_text.h"

namespace tesmora {
namespace {

namespace fs = std::filesystem;

const wchar_t* const HexName = L"SPWM脉宽数组表16进制.txt";
const wchar_t* const DecName = L"SPWM脉宽数组表10进制.txt";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing " + path.string() + ">";
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Golden(const std::string& name) { return ReadBytes(fs::path(TESMORA_GOLDEN_DIR) / name); }

std::wstring Text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Runs the messages that are waiting, as the message loop would. A WM_QUIT
// from an earlier form is dropped.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Under a window manager the first placement of a shown window comes back
// from the X server some time later, and on a loaded machine it can land
// after a test has moved the window. Wait until the window has kept its
// place for a while (at most two seconds).
void Settle(HWND window) {
    RECT last{};
    GetWindowRect(window, &last);
    int still = 0;
    for (int round = 0; round < 40 && still < 4; ++round) {
        Sleep(50);
        Pump();
        RECT now{};
        GetWindowRect(window, &now);
        still = EqualRect(&now, &last) ? still + 1 : 0;
        last = now;
    }
}

RECT ClientRect(HWND parent, HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

int ExpectedDpi() {
    const char* dpi = std::getenv("TESMORA_EXPECTED_DPI");
    return dpi ? std::atoi(dpi) : 96;
}

class Win32MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tesmora-window-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(dir_);
        previous_ = fs::current_path();
        fs::current_path(dir_);
        form_ = std::make_unique<MainForm>(GetModuleHandleW(nullptr));
        ASSERT_NE(form_->Handle(), nullptr);
        ShowWindow(form_->Handle(), SW_SHOW);
        SetForegroundWindow(form_->Handle());
        Pump();
        Settle(form_->Handle());
    }
    void TearDown() override {
        form_.reset();
        Pump();
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    HWND Control(std::string_view name) const { return form_->Control(name); }
    bool AnyTableFile() const { return fs::exists(dir_ / HexName) || fs::exists(dir_ / DecName); }

    // A key as the message loop hands it over: through IsDialogMessageW.
    void Press(std::string_view name, UINT key) {
        HWND target = Control(name);
        SetFocus(target);
        for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG msg{target, message, key, message == WM_KEYDOWN ? 1 : 0xC0000001, GetTickCount(), {}};
            if (!IsDialogMessageW(form_->Handle(), &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        Pump();
    }

    fs::path dir_, previous_;
    std::unique_ptr<MainForm> form_;
};

TEST_F(Win32MainFormTest, OpensWithItsTextsFocusAndCaption) {
    EXPECT_EQ(Text(form_->Handle()), L"Tesmora");
    EXPECT_EQ(Text(Control("Text1")), L"50");
    EXPECT_EQ(Text(Control("Text2")), L"200");
    EXPECT_EQ(Text(Control("Text3")), L"300");
    EXPECT_EQ(Text(Control("Text4")), L"220");
    EXPECT_EQ(Text(Control("Label1_0")), L"0-180°分成 ：");
    EXPECT_EQ(Text(Control("Command1")), L"生成文件");
    EXPECT_EQ(GetFocus(), Control("Text1"));
    EXPECT_FALSE(AnyTableFile());
}

// Text1 starts with all of its text selected, as the Qt window does, and
// Tab selects all of the next field: typed digits replace the texts.
TEST_F(Win32MainFormTest, TypingAtStartReplacesText1) {
    DWORD start = 1, end = 0;
    SendMessageW(Control("Text1"), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
    for (wchar_t c : {L'1', L'0'}) SendMessageW(GetFocus(), WM_CHAR, c, 1);
    Press("Text1", VK_TAB);
    EXPECT_EQ(GetFocus(), Control("Text2"));
    for (wchar_t c : {L'3', L'9'}) SendMessageW(GetFocus(), WM_CHAR, c, 1);
    Press("Text2", VK_ESCAPE);
    EXPECT_EQ(Text(Control("Text1")), L"10");
    EXPECT_EQ(Text(Control("Text2")), L"39");
    EXPECT_EQ(ReadBytes(dir_ / HexName), Golden("10_39_300_220.hex.txt"));
    EXPECT_EQ(ReadBytes(dir_ / DecName), Golden("10_39_300_220.dec.txt"));
}

TEST_F(Win32MainFormTest, TabGoesRoundInItsOrder) {
    const std::vector<std::string_view> forward{"Text2", "Command1", "Text4", "Text3", "Text1"};
    HWND at = Control("Text1");
    for (std::string_view name : forward) {
        at = GetNextDlgTabItem(form_->Handle(), at, FALSE);
        EXPECT_EQ(at, Control(name)) << name;
    }
    const std::vector<std::string_view> back{"Text3", "Text4", "Command1", "Text2", "Text1"};
    for (std::string_view name : back) {
        at = GetNextDlgTabItem(form_->Handle(), at, TRUE);
        EXPECT_EQ(at, Control(name)) << name;
    }
    for (const form::Control& control : form::Controls) {
        if (control.kind == form::Kind::Label) {
            EXPECT_FALSE(GetWindowLongW(Control(control.ObjectName()), GWL_STYLE) & WS_TABSTOP)
                << control.ObjectName();
        }
    }
}

TEST_F(Win32MainFormTest, EscInEveryFieldAndOnTheButtonWritesTheFiles) {
    struct Case {
        std::string_view focus;
        std::vector<std::wstring> texts;  // Text1..Text4
        std::string golden;
    };
    const std::vector<Case> cases{
        {"Text1", {L"50", L"200", L"300", L"220"}, "50_200_300_220"},
        {"Text2", {L"50", L"20", L"300", L"220"}, "50_20_300_220"},
        {"Text3", {L"50", L"20", L"-300", L"220"}, "50_20_-300_220"},
        {"Text4", {L"50", L"200", L"300", L"-220"}, "50_200_300_-220"},
        {"Command1", {L"10", L"39", L"300", L"220"}, "10_39_300_220"},
        // Full-width digits are no number: N = 0, an empty table.
        {"Text2", {L"50", L"２００", L"300", L"220"}, "50_0_300_220"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 4; ++k)
            SetWindowTextW(Control("Text" + std::to_string(k + 1)), c.texts[static_cast<std::size_t>(k)].c_str());
        fs::remove(dir_ / HexName);
        fs::remove(dir_ / DecName);
        Press(c.focus, VK_ESCAPE);
        EXPECT_EQ(ReadBytes(dir_ / HexName), Golden(c.golden + ".hex.txt")) << c.focus;
        EXPECT_EQ(ReadBytes(dir_ / DecName), Golden(c.golden + ".dec.txt")) << c.focus;
        EXPECT_EQ(Text(Control("Text2")), c.texts[1]);
    }
}

TEST_F(Win32MainFormTest, EnterDoesNothing) {
    for (std::string_view name : form::TabOrder) Press(name, VK_RETURN);
    EXPECT_FALSE(AnyTableFile());
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
}

// Answers the error box the way a user would, from a timer inside its modal
// loop, and keeps what it said and whose it was.
struct BoxWatch {
    static inline std::wstring text;
    static inline HWND owner = nullptr;
    static inline bool ownerEnabled = true;
    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t name[16];
                GetClassNameW(window, name, 16);
                if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&box));
        if (!box) return;
        text = Text(GetDlgItem(box, 0xFFFF));  // the box's message
        owner = GetWindow(box, GW_OWNER);
        ownerEnabled = IsWindowEnabled(owner);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
};

TEST_F(Win32MainFormTest, ZeroFrequencyShowsTheDivisionByZeroBox) {
    SetWindowTextW(Control("Text1"), L"0");
    BoxWatch::text.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &BoxWatch::Poll);
    SendMessageW(Control("Command1"), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(BoxWatch::text, Utf8ToWide(DescribeRunError(RunError::Kind::ArithmeticFault, {}, {})));
    EXPECT_EQ(BoxWatch::owner, form_->Handle());
    EXPECT_FALSE(BoxWatch::ownerEnabled) << "the box is not modal";
    EXPECT_EQ(ReadBytes(dir_ / HexName), "SPWMTABLE[]={\r\n");
    EXPECT_EQ(ReadBytes(dir_ / DecName), "SPWMTABLE[]={\r\n");
    EXPECT_TRUE(IsWindowEnabled(form_->Handle()));
    EXPECT_EQ(Text(Control("Text1")), L"0");
}

TEST_F(Win32MainFormTest, IsAFixedToolWindowWithItsIcon) {
    const LONG style = GetWindowLongW(form_->Handle(), GWL_STYLE);
    const LONG exStyle = GetWindowLongW(form_->Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    for (WPARAM which : {ICON_SMALL, ICON_BIG}) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(form_->Handle(), WM_GETICON, which, 0));
        ICONINFO info{};
        ASSERT_TRUE(icon && GetIconInfo(icon, &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, GetSystemMetrics(which == ICON_SMALL ? SM_CXSMICON : SM_CXICON));
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
}

struct Layout {
    int dpi, clientWidth, clientHeight;
    RECT text1, command1;  // worked out by hand from the twips
};
const Layout Layouts[] = {
    {96, 300, 285, {168, 30, 168 + 73, 30 + 27}, {88, 232, 88 + 105, 232 + 41}},
    {144, 450, 428, {252, 45, 252 + 110, 45 + 41}, {132, 348, 132 + 158, 348 + 62}},
};

// Every control at its twips, labels as large as their captions, fonts at
// their points, at the display's own DPI and after a change of DPI.
void CheckLayout(const MainForm& form, const Layout& layout) {
    SCOPED_TRACE("at " + std::to_string(layout.dpi) + " DPI");
    ASSERT_EQ(form.Dpi(), layout.dpi);
    RECT client;
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, layout.clientWidth);
    EXPECT_EQ(client.bottom, layout.clientHeight);
    const RECT text1 = ClientRect(form.Handle(), form.Control("Text1"));
    const RECT command1 = ClientRect(form.Handle(), form.Control("Command1"));
    EXPECT_TRUE(EqualRect(&layout.text1, &text1));
    EXPECT_TRUE(EqualRect(&layout.command1, &command1));

    const auto px = [&](int twips) { return form::TwipsToPixels(twips, layout.dpi); };
    for (const form::Control& control : form::Controls) {
        const std::string name = control.ObjectName();
        HWND window = form.Control(name);
        const RECT rect = ClientRect(form.Handle(), window);
        EXPECT_EQ(rect.left, px(control.rect.left)) << name;
        EXPECT_EQ(rect.top, px(control.rect.top)) << name;

        const form::Font want = control.font.value_or(form::WindowFont);
        const LOGFONTW font = FontOf(window);
        EXPECT_EQ(WideToUtf8(font.lfFaceName), want.face) << name;
        EXPECT_EQ(font.lfCharSet, GB2312_CHARSET) << name;
        EXPECT_EQ(font.lfHeight, -static_cast<LONG>(want.points * layout.dpi / 72.0 + 0.5)) << name;
        EXPECT_EQ(font.lfWeight >= FW_BOLD, want.bold) << name;

        HDC dc = GetDC(window);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
        const std::wstring shown = control.kind == form::Kind::TextField ? L"0123456789.-+eE" : Text(window);
        // Every character in a face that has it: no boxes.
        std::vector<WORD> glyphs(shown.size());
        GetGlyphIndicesW(dc, shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS);
        for (std::size_t k = 0; k < glyphs.size(); ++k)
            EXPECT_NE(glyphs[k], 0xFFFF) << name << ": character " << k << " has no glyph";
        SIZE caption{};
        GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &caption);
        SelectObject(dc, old);
        ReleaseDC(window, dc);

        if (control.kind == form::Kind::Label) {
            EXPECT_EQ(rect.right - rect.left, caption.cx) << name;
            EXPECT_EQ(rect.bottom - rect.top, caption.cy) << name;
            EXPECT_LE(rect.right, client.right) << name;
            EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_TABSTOP) << name;
        } else {
            EXPECT_EQ(rect.right - rect.left, px(control.rect.width)) << name;
            EXPECT_EQ(rect.bottom - rect.top, px(control.rect.height)) << name;
        }
    }
}

TEST_F(Win32MainFormTest, LaysItselfOutFromTwipsAtItsDpi) {
    const int dpi = ExpectedDpi();
    const Layout* at = nullptr;
    for (const Layout& layout : Layouts) {
        if (layout.dpi == dpi) at = &layout;
    }
    ASSERT_NE(at, nullptr) << "no layout for " << dpi << " DPI";
    CheckLayout(*form_, *at);

    // Moved to a monitor of the other DPI, then back.
    for (const Layout* next : {&Layouts[dpi == 96 ? 1 : 0], at}) {
        RECT suggested{100, 80, 100 + next->clientWidth + 20, 80 + next->clientHeight + 40};
        SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(next->dpi, next->dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
        CheckLayout(*form_, *next);
        RECT window;
        GetWindowRect(form_->Handle(), &window);
        EXPECT_EQ(window.left, 100);
        EXPECT_EQ(window.top, 80);
    }
}

// Moved to a monitor of another DPI, every control is drawn again in its new
// font and size: none keeps the pixels of the old layout.
TEST_F(Win32MainFormTest, ADpiChangeRedrawsEveryControl) {
    const int dpi = form_->Dpi();
    for (const int next : {dpi == 96 ? 144 : 96, dpi}) {
        SCOPED_TRACE("to " + std::to_string(next) + " DPI");
        RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT suggested{100, 80, 600, 580};
        SendMessageW(form_->Handle(), WM_DPICHANGED, MAKEWPARAM(next, next),
                     reinterpret_cast<LPARAM>(&suggested));
        for (const form::Control& control : form::Controls) {
            HWND window = Control(control.ObjectName());
            RECT whole, dirty{};
            GetClientRect(window, &whole);
            EXPECT_TRUE(GetUpdateRect(window, &dirty, FALSE)) << control.ObjectName();
            EXPECT_TRUE(EqualRect(&whole, &dirty)) << control.ObjectName();
        }
        Pump();
    }
}

TEST_F(Win32MainFormTest, FieldsCentreAndTakeLongTexts) {
    for (std::string_view name : form::RunFields) {
        HWND field = Control(name);
        const LONG style = GetWindowLongW(field, GWL_STYLE);
        EXPECT_TRUE(style & ES_CENTER) << name;
        EXPECT_FALSE(style & (ES_MULTILINE | ES_READONLY)) << name;
        EXPECT_GE(SendMessageW(field, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE) << name;
    }
    // Typing goes on past the 32767 characters an edit control takes by
    // default (one field: Wine is slow with long centred texts).
    HWND field = Control("Text1");
    const std::wstring longText(32767, L'7');
    SetWindowTextW(field, longText.c_str());
    SendMessageW(field, EM_SETSEL, 32767, 32767);
    for (wchar_t c : {L'1', L'2'}) SendMessageW(field, WM_CHAR, c, 1);
    EXPECT_EQ(GetWindowTextLengthW(field), 32769);
}

TEST_F(Win32MainFormTest, ColoursOfLabelsFieldsAndTheButtonCursor) {
    HDC dc = CreateCompatibleDC(nullptr);
    const auto brushColour = [](LRESULT brush) {
        LOGBRUSH info{};
        GetObjectW(reinterpret_cast<HBRUSH>(brush), sizeof info, &info);
        return info.lbColor;
    };
    const LRESULT label = SendMessageW(form_->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(Control("Label4")));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 255, 0));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(brushColour(label), RGB(128, 128, 128));
    const LRESULT field = SendMessageW(form_->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(Control("Text1")));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(brushColour(field), RGB(255, 255, 255));
    DeleteDC(dc);

    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrW(Control("Command1"), GCLP_HCURSOR)),
              LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(GetWindowLongW(Control("Command1"), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST_F(Win32MainFormTest, ClosingTheWindowEndsTheMessageLoopWithZero) {
    PostMessageW(form_->Handle(), WM_CLOSE, 0, 0);
    MSG message;
    BOOL got;
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, nullptr);
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (message.message == WM_TIMER && message.wParam == watchdog) break;
        DispatchMessageW(&message);
    }
    KillTimer(nullptr, watchdog);
    EXPECT_EQ(got, 0) << "no WM_QUIT after the window closed";
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(form_->Handle(), nullptr);
}

// What Explorer and the loader read from tesmora.exe, which is built next to
// this test: the icon first, in 16 and 32 pixels of 256 colours, and the
// manifest's DPI awareness, common controls 6 and long paths.
TEST(Win32Program, CarriesItsIconAndManifest) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path exe = fs::path(self).parent_path() / L"tesmora.exe";
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << exe;

    std::vector<ULONG_PTR> groups;
    EnumResourceNamesW(
        module, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            reinterpret_cast<std::vector<ULONG_PTR>*>(found)->push_back(reinterpret_cast<ULONG_PTR>(name));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&groups));
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front(), 1u) << "the first icon group is the one Explorer shows";
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    // GRPICONDIR: reserved, type, count, then 14-byte entries.
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    ASSERT_EQ(bytes[4], 2);
    for (int k = 0; k < 2; ++k) {
        const unsigned char* entry = bytes + 6 + 14 * k;
        const int size = k == 0 ? 16 : 32;
        EXPECT_EQ(entry[0], size);
        EXPECT_EQ(entry[1], size);
        EXPECT_EQ(entry[6] | entry[7] << 8, 8) << "bits per pixel of the " << size << " pixel image";
    }

    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    for (const char* wanted : {"<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm<",
                               ">PerMonitorV2, PerMonitor<", ">true</longPathAware>",
                               "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""})
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted;
    FreeLibrary(module);
}

// The same manifest is in this test: the process runs per-monitor aware.
TEST(Win32Program, RunsPerMonitorDpiAware) {
    using GetContext = HANDLE(WINAPI*)();
    using GetAwareness = int(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto getContext = reinterpret_cast<GetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    const auto getAwareness = reinterpret_cast<GetAwareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (!getContext || !getAwareness) GTEST_SKIP() << "no per-monitor DPI on this system";
    EXPECT_EQ(getAwareness(getContext()), 2) << "DPI_AWARENESS_PER_MONITOR_AWARE";
}

}  // namespace
}  // namespace tesmora
