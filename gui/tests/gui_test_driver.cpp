// Drives the real Quillark GUI as a user would: starts the program, finds its
// windows, types into its boxes, presses its buttons and reads what it shows.
// Runs under Wine, started by scripts/wine-gui-test.sh.
//
//   gui_test_driver test GUI_EXE WORK_DIR LOCKED_DIR [CLI_EXE]
//       Runs every check; exit status 0 when all pass. WORK_DIR is an empty
//       writable folder for books; LOCKED_DIR a folder the program cannot
//       write to, which becomes its working directory.
//   gui_test_driver pose-main GUI_EXE
//   gui_test_driver pose-about
//   gui_test_driver pose-preview SOURCE ROM
//   gui_test_driver where CAPTION
//   gui_test_driver close
//       For the screenshots: leave the program filled in, then with its
//       About box open, then with the Preview of SOURCE built into ROM;
//       print where a window is; close the program.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder/tests/zip_writer.h"
#include "frontend/book_preview.h"

namespace {

// Control ids of the main dialog and of the system's file dialogs.
constexpr int kTextEdit = 1000, kUnwrapCheck = 1001, kBrowseText = 1002, kRomEdit = 1003, kBrowseRom = 1004,
              kHtmlCheck = 1005;
constexpr int kFileDialogTypeCombo = 0x470, kFileDialogNameCombo = 0x47C, kFileDialogNameEdit = 0x480,
              kFileDialogReadOnlyCheck = 0x410;
constexpr UINT kAboutCommand = 0x0010, kPreviewCommand = 0x0020;
constexpr DWORD kWaitMs = 15000;

int failures = 0;

void Check(bool ok, const std::string& what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!ok)
        ++failures;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    return name;
}

std::string TextOf(HWND hwnd)
{
    char text[1024] = {};
    DWORD_PTR ignored;
    ::SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                          5000, &ignored);
    return text;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result);
    return static_cast<LRESULT>(result);
}

void SetText(HWND hwnd, const std::string& text)
{
    DWORD_PTR ignored;
    ::SendMessageTimeoutA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                          &ignored);
}

// Presses a button the way a click does. Posted, since the press may open a
// modal window and not return until it closes.
void Press(HWND button)
{
    ::PostMessageA(button, BM_CLICK, 0, 0);
}

// The program's visible top-level dialog (or window of `windowClass`)
// that matches: by caption, or by owner when the caption is empty. Waits
// for it to appear; null after the timeout.
HWND WaitForWindow(DWORD processId, const std::string& caption, DWORD timeoutMs = kWaitMs,
                   HWND owner = nullptr, const char* windowClass = "#32770")
{
    struct Search {
        DWORD processId;
        const std::string* caption;
        HWND owner;
        const char* windowClass;
        HWND found;
    } search = {processId, &caption, owner, windowClass, nullptr};
    DWORD start = ::GetTickCount();
    for (;;) {
        ::EnumWindows(
            [](HWND hwnd, LPARAM lParam) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lParam);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(hwnd, &pid);
                if (pid != s->processId || !::IsWindowVisible(hwnd) || ClassOf(hwnd) != s->windowClass)
                    return TRUE;
                char title[256] = {};
                ::GetWindowTextA(hwnd, title, sizeof title);
                bool match =
                    s->owner != nullptr ? ::GetWindow(hwnd, GW_OWNER) == s->owner : *s->caption == title;
                if (match)
                    s->found = hwnd;
                return !match;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr || ::GetTickCount() - start >= timeoutMs)
            return search.found;
        ::Sleep(50);
    }
}

bool WaitUntilGone(HWND hwnd, DWORD timeoutMs = kWaitMs)
{
    DWORD start = ::GetTickCount();
    while (::IsWindow(hwnd)) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        ::Sleep(50);
    }
    return true;
}

// The texts of a window's static controls, in child order.
std::vector<std::string> StaticTexts(HWND parent)
{
    std::vector<std::string> texts;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "Static" && (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
            !TextOf(child).empty())
            texts.push_back(TextOf(child));
    return texts;
}

struct Gui {
    PROCESS_INFORMATION process = {};
    HWND dialog = nullptr;

    HWND Item(int id) const { return ::GetDlgItem(dialog, id); }
    std::string Box(int id) const { return TextOf(Item(id)); }
    // A window the dialog owns: a message box, file dialog or About box.
    HWND WaitForOwned(DWORD timeoutMs = kWaitMs) const
    {
        return WaitForWindow(process.dwProcessId, "", timeoutMs, dialog);
    }
    bool Checked(int id) const { return Send(Item(id), BM_GETCHECK) == BST_CHECKED; }
    void SetChecked(int id, bool on) { Send(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }
};

// Starts the program in `workingDir` with `arguments` after its name on
// the command line, and waits for its dialog.
bool StartGui(Gui& gui, const std::string& exe, const std::string& workingDir,
              const std::string& arguments = "")
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    if (!::CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                          workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &gui.process))
        return false;
    gui.dialog = WaitForWindow(gui.process.dwProcessId, "Quillark GUI");
    return gui.dialog != nullptr;
}

// Returns the caption and text of the message box the dialog shows next,
// then closes the box with its OK button.
void ReadMessageBox(Gui& gui, std::string* caption, std::string* text)
{
    *caption = "(no message box)";
    *text = "";
    HWND box = gui.WaitForOwned();
    if (box == nullptr)
        return;
    ::Sleep(100);  // let the box finish creating its controls
    char title[256] = {};
    ::GetWindowTextA(box, title, sizeof title);
    *caption = title;
    std::vector<std::string> texts = StaticTexts(box);
    *text = texts.empty() ? "" : texts.back();
    Press(::GetDlgItem(box, IDOK));
    WaitUntilGone(box);
}

// Reads the question box the dialog shows next (its caption, text and
// default button) and answers it with `answer`, IDYES or IDNO.
struct Question {
    std::string caption = "(no question)", text;
    int defaultButton = 0;
};
Question AnswerQuestion(Gui& gui, int answer)
{
    Question question;
    HWND box = gui.WaitForOwned();
    if (box == nullptr)
        return question;
    ::Sleep(100);
    char title[256] = {};
    ::GetWindowTextA(box, title, sizeof title);
    question.caption = title;
    std::vector<std::string> texts = StaticTexts(box);
    question.text = texts.empty() ? "" : texts.back();
    // The default button draws as one (its style) and has the focus.
    for (int id : {IDYES, IDNO})
        if ((::GetWindowLongA(::GetDlgItem(box, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            question.defaultButton = id;
    Press(::GetDlgItem(box, answer));
    WaitUntilGone(box);
    return question;
}

// A message's first line: the fixed text; the lines below explain.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string Narrow(const wchar_t* wide)
{
    char text[1024] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

// The system's own words for a Windows error, as FormatMessageW gives
// them, without the closing period.
std::string SystemMessage(DWORD code)
{
    wchar_t text[512] = {};
    ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 512,
                     nullptr);
    std::string message = Narrow(text);
    while (!message.empty() && std::strchr(" .\r\n", message.back()) != nullptr)
        message.pop_back();
    return message;
}

// Presses "Go!" and reads the message box that reports the build.
void PressGo(Gui& gui, std::string* caption, std::string* text)
{
    Press(gui.Item(IDOK));
    ReadMessageBox(gui, caption, text);
}

// Builds `source` into `rom` with "Go!", then asks for the Preview: its
// window, or null when the build failed or no window opened.
HWND BuildAndPreview(Gui& gui, const std::string& source, const std::string& rom, std::string* caption,
                     std::string* text)
{
    SetText(gui.Item(kTextEdit), source);
    SetText(gui.Item(kRomEdit), rom);
    PressGo(gui, caption, text);
    ::PostMessageA(gui.dialog, WM_SYSCOMMAND, kPreviewCommand, 0);
    return *caption == "Success" ? gui.WaitForOwned() : nullptr;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A ROM file: the reader image, then text holding `text`, ended by CR and
// NUL (the book index follows).
bool IsBook(const std::string& bytes, const std::string& text)
{
    const std::size_t nul = bytes.find('\0', 8192);
    return nul != std::string::npos && nul > 8192 + text.size() && bytes.find(text, 8192) < nul &&
           bytes[nul - 1] == '\r';
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide(utf8.size() + 1, L'\0');
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length - 1 : 0);
    return wide;
}

// Hands the program a drop of files, as the shell does: a DROPFILES block
// with UTF-16 names in the receiving process's memory, posted with
// WM_DROPFILES.
void DropFiles(const Gui& gui, HWND target, const std::vector<std::string>& paths)
{
    std::wstring names;
    for (const std::string& path : paths)
        names += Wide(path) + L'\0';
    names += L'\0';
    std::vector<char> block(sizeof(DROPFILES) + names.size() * sizeof(wchar_t), '\0');
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
    void* remote = ::VirtualAllocEx(gui.process.hProcess, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE,
                                    PAGE_READWRITE);
    ::WriteProcessMemory(gui.process.hProcess, remote, block.data(), block.size(), nullptr);
    ::PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0);
}

void DropFile(const Gui& gui, HWND target, const std::string& path)
{
    DropFiles(gui, target, {path});
}

// Opens a file dialog with its Browse button and returns it, or null.
HWND OpenFileDialog(Gui& gui, int browseButton, const std::string& title)
{
    Press(gui.Item(browseButton));
    return WaitForWindow(gui.process.dwProcessId, title);
}

std::vector<std::string> ComboItems(HWND combo)
{
    // Item texts do not cross process boundaries under Wine, a selected
    // item's text does: select each in turn, then the first again.
    std::vector<std::string> items;
    LRESULT count = Send(combo, CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        Send(combo, CB_SETCURSEL, i);
        items.push_back(TextOf(combo));
    }
    Send(combo, CB_SETCURSEL, 0);
    return items;
}

// Types a name into an open file dialog and accepts it.
void ChooseInFileDialog(HWND fileDialog, const std::string& path)
{
    HWND name = ::GetDlgItem(fileDialog, kFileDialogNameCombo);
    if (name == nullptr)
        name = ::GetDlgItem(fileDialog, kFileDialogNameEdit);
    SetText(name, path);
    Press(::GetDlgItem(fileDialog, IDOK));
}

// True when no window of the program but the main dialog shows up for a
// while: nothing was reported.
bool NoPopupFor(const Gui& gui, DWORD ms)
{
    return gui.WaitForOwned(ms) == nullptr && ::IsWindowEnabled(gui.dialog);
}

// True when the program ends with exit code 0 in time; else it is ended.
bool Ended(const Gui& gui)
{
    DWORD exitCode = 1;
    bool ended = ::WaitForSingleObject(gui.process.hProcess, kWaitMs) == WAIT_OBJECT_0;
    ::GetExitCodeProcess(gui.process.hProcess, &exitCode);
    if (!ended)
        ::TerminateProcess(gui.process.hProcess, 1);
    return ended && exitCode == 0;
}

// What builds left in the temporary folder, which the program shares with
// this driver: the names, or nothing.
std::string LeftInTemp()
{
    char temp[MAX_PATH * 3] = {};
    ::GetTempPathA(sizeof temp, temp);
    std::string names;
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA((std::string(temp) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names += std::string(found.cFileName) + " ";
    while (::FindNextFileA(search, &found));
    ::FindClose(search);
    return names;
}

// A folder under `base` whose path is at least `length` characters long,
// made of nested folders of at most 40 characters. The wide form takes
// paths past MAX_PATH even where the system's long paths are off.
std::string MakeDeepFolder(const std::string& base, std::size_t length)
{
    std::string folder = base;
    while (folder.size() < length) {
        folder += "\\" + std::string(std::min<std::size_t>(40, length - folder.size()), 'd');
        ::CreateDirectoryW((L"\\\\?\\" + Wide(folder)).c_str(), nullptr);
    }
    return folder;
}

// A dialog template as the program's resources hold it, read back field by
// field: the header, then each control.
struct TemplateItem {
    std::string kind;  // "Button", "Edit", "Static", or a class name
    std::string text;  // the title, or "#N" for a resource ordinal
    int id;
    short x, y, cx, cy;
    DWORD style, exStyle;
    bool operator==(const TemplateItem& o) const
    {
        return kind == o.kind && text == o.text && id == o.id && x == o.x && y == o.y && cx == o.cx &&
               cy == o.cy && style == o.style && exStyle == o.exStyle;
    }
};
std::string Describe(const TemplateItem& item)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s \"%s\" id %d at %d,%d %dx%d style 0x%08lX ex 0x%lX",
                  item.kind.c_str(), item.text.c_str(), item.id, item.x, item.y, item.cx, item.cy, item.style,
                  item.exStyle);
    return text;
}

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string caption, font;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::vector<TemplateItem> items;
};

// Reads a template from the resources of the program file `exe`; false
// when there is none.
bool ReadDialogTemplate(const std::string& exe, int id, DialogTemplate& t)
{
    HMODULE module = ::LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? ::FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) : nullptr;
    const BYTE* p = found ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, found))) : nullptr;
    if (p == nullptr)
        return false;
    const BYTE* start = p;
    auto word = [&p]() {
        WORD w;
        std::memcpy(&w, p, 2);
        p += 2;
        return w;
    };
    auto dword = [&p]() {
        DWORD d;
        std::memcpy(&d, p, 4);
        p += 4;
        return d;
    };
    auto text = [&p, &word]() -> std::string {  // sz_Or_Ord
        WORD first;
        std::memcpy(&first, p, 2);
        if (first == 0xFFFF) {
            p += 2;
            return "#" + std::to_string(word());
        }
        std::wstring chars;
        for (WORD c; (c = word()) != 0;)
            chars += static_cast<wchar_t>(c);
        return Narrow(chars.c_str());
    };
    auto align = [&p, start]() { p = start + ((p - start + 3) & ~3); };

    t.extended = std::memcmp(p, "\x01\x00\xFF\xFF", 4) == 0;
    if (t.extended) {
        p += 8;  // version, signature, help id
        t.exStyle = dword();
        t.style = dword();
    } else {
        t.style = dword();
        t.exStyle = dword();
    }
    WORD count = word();
    t.x = word(), t.y = word(), t.cx = word(), t.cy = word();
    text();  // menu
    text();  // class
    t.caption = text();
    if (t.style & DS_SETFONT) {
        t.pointSize = word();
        if (t.extended) {
            t.weight = word();
            t.italic = *p++;
            t.charset = *p++;
        }
        t.font = text();
    }
    for (WORD i = 0; i < count; ++i) {
        align();
        TemplateItem item = {};
        if (t.extended) {
            p += 4;  // help id
            item.exStyle = dword();
            item.style = dword();
        } else {
            item.style = dword();
            item.exStyle = dword();
        }
        item.x = word(), item.y = word(), item.cx = word(), item.cy = word();
        item.id = t.extended ? static_cast<int>(dword()) : static_cast<short>(word());
        item.kind = text();
        // A system class by ordinal or by name (any case) is the same class.
        const char* kinds[] = {"#128", "Button", "#129", "Edit", "#130", "Static"};
        for (int k = 0; k < 6; k += 2)
            if (item.kind == kinds[k] || ::lstrcmpiA(item.kind.c_str(), kinds[k + 1]) == 0)
                item.kind = kinds[k + 1];
        item.text = text();
        p += word();  // creation data
        t.items.push_back(item);
    }
    return true;
}

// The two templates of the program exactly as the dialog has always had
// them: texts, ids, positions, sizes, styles.
void CheckTemplates(const std::string& exe)
{
    DialogTemplate main, about;
    Check(ReadDialogTemplate(exe, 102, main) && main.extended && main.style == 0x90C800C0 &&
              main.exStyle == WS_EX_APPWINDOW && main.x == 0 && main.y == 0 && main.cx == 171 &&
              main.cy == 86 && main.caption == "Quillark GUI" && main.pointSize == 8 && main.weight == 0 &&
              main.italic == 0 && main.charset == 1 && main.font == "MS Sans Serif",
          "template 102 is the main dialog's: extended, style 0x90C800C0, 171 x 86, \"MS Sans Serif\" 8");
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const std::vector<TemplateItem> mainItems = {
        {"Static", "Text file:", -1, 7, 7, 119, 10, child | WS_GROUP | SS_LEFT, 0},
        {"Edit", "", 1000, 7, 17, 118, 12, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
         WS_EX_ACCEPTFILES},
        {"Button", "Browse...", 1002, 125, 17, 39, 12, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {"Static", "ROM file:", -1, 7, 31, 119, 8, child | WS_GROUP | SS_LEFT, 0},
        {"Edit", "", 1003, 7, 39, 118, 12, child | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
         WS_EX_ACCEPTFILES},
        {"Button", "Browse...", 1004, 125, 39, 39, 12, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
        {"Button", "Input is HTML?", 1005, 9, 53, 68, 10, child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {"Button", "Unwrap text first?", 1001, 93, 53, 68, 10, child | WS_TABSTOP | BS_AUTOCHECKBOX, 0},
        {"Button", "Go!", IDOK, 27, 65, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        {"Button", "Close", IDCANCEL, 93, 65, 50, 14, child | WS_TABSTOP | BS_PUSHBUTTON, 0},
    };
    for (std::size_t i = 0; i < mainItems.size(); ++i)
        Check(i < main.items.size() && main.items[i] == mainItems[i],
              "template 102, control " + std::to_string(i + 1) + ": " + Describe(mainItems[i]) +
                  (i < main.items.size() && !(main.items[i] == mainItems[i])
                       ? "; got " + Describe(main.items[i])
                       : ""));
    Check(main.items.size() == mainItems.size(), "template 102 has its ten controls and no more");

    Check(ReadDialogTemplate(exe, 100, about) && !about.extended && about.style == 0x80C800C0 &&
              about.exStyle == 0 && about.x == 0 && about.y == 0 && about.cx == 235 && about.cy == 55 &&
              about.caption == "About Quillark GUI" && about.pointSize == 8 && about.font == "MS Sans Serif",
          "template 100 is the About box's: classic, style 0x80C800C0, 235 x 55, \"MS Sans Serif\" 8");
    const std::vector<TemplateItem> aboutItems = {
        {"Static", "#128", -1, 11, 17, 20, 20, child | SS_ICON, 0},
        {"Static", "Quillark GUI Version 1.0", -1, 40, 10, 119, 8, child | WS_GROUP | SS_NOPREFIX | SS_LEFT,
         0},
        {"Static", "By the Quillark developers", -1, 40, 25, 119, 8, child | WS_GROUP | SS_LEFT, 0},
        {"Button", "OK", IDOK, 178, 7, 50, 14, child | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    };
    for (std::size_t i = 0; i < aboutItems.size(); ++i)
        Check(i < about.items.size() && about.items[i] == aboutItems[i],
              "template 100, control " + std::to_string(i + 1) + ": " + Describe(aboutItems[i]) +
                  (i < about.items.size() && !(about.items[i] == aboutItems[i])
                       ? "; got " + Describe(about.items[i])
                       : ""));
    Check(about.items.size() == aboutItems.size(), "template 100 has its four controls and no more");
}

// What a program file carries, read back from its bytes and resources.
struct ProgramFile {
    bool debugInfo = true;  // a symbol table or a debug section
    bool manifest = false, icon = false;
    std::vector<std::string> iconImages;  // "SIZE/BITS" of each image of the icon group
    DWORD fileVersionMs = 0, fileVersionLs = 0;  // 0 without a version block
};

ProgramFile ReadProgramFile(const std::string& exe)
{
    ProgramFile file;
    std::string bytes = ReadFile(exe);
    auto at = [&bytes](std::size_t offset, std::size_t size) -> std::uint32_t {
        std::uint32_t value = 0;
        if (offset + size <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, size);
        return value;
    };
    // The COFF header follows the "PE\0\0" signature; the section table
    // follows the optional header. Long section names (the debug sections'
    // ".debug_info" and the like) are spelt "/N", N their offset in the
    // string table.
    std::size_t coff = at(0x3C, 4) + 4;
    std::uint32_t sections = at(coff + 2, 2), symbolTable = at(coff + 8, 4);
    std::size_t table = coff + 20 + at(coff + 16, 2);
    bool debugSection = false;
    for (std::uint32_t i = 0; i < sections && table + 40 * (i + 1) <= bytes.size(); ++i) {
        std::string name(bytes.data() + table + 40 * i, 8);
        debugSection = debugSection || name[0] == '/' || name.compare(0, 6, ".debug") == 0;
    }
    file.debugInfo = symbolTable != 0 || debugSection;

    HMODULE module = ::LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr)
        return file;
    file.manifest = ::FindResourceA(module, MAKEINTRESOURCEA(1), RT_MANIFEST) != nullptr;
    HRSRC group = ::FindResourceA(module, MAKEINTRESOURCEA(128), RT_GROUP_ICON);
    file.icon = group != nullptr;
    // The group: three words (reserved, type, count), then 14 bytes an
    // image: width, height (0 for 256), colours, reserved, planes, bits...
    const BYTE* icons =
        group ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, group))) : nullptr;
    WORD count = 0;
    if (icons != nullptr)
        std::memcpy(&count, icons + 4, 2);
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = icons + 6 + 14 * i;
        WORD bits = 0;
        std::memcpy(&bits, entry + 6, 2);
        file.iconImages.push_back(std::to_string(entry[0] == 0 ? 256 : entry[0]) + "/" +
                                  std::to_string(bits));
    }
    HRSRC version = ::FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION);
    const BYTE* block =
        version ? static_cast<const BYTE*>(::LockResource(::LoadResource(module, version))) : nullptr;
    DWORD size = version ? ::SizeofResource(module, version) : 0;
    // The fixed part of the block starts with its signature, then the
    // structure's version, then the file's version.
    const BYTE signature[] = {0xBD, 0x04, 0xEF, 0xFE};
    const BYTE* fixed = block ? std::search(block, block + size, signature, signature + 4) : nullptr;
    if (fixed != nullptr && fixed + 16 <= block + size) {
        std::memcpy(&file.fileVersionMs, fixed + 8, 4);
        std::memcpy(&file.fileVersionLs, fixed + 12, 4);
    }
    ::FreeLibrary(module);
    return file;
}

// Both release programs: stripped, with their manifest, the application
// icon and one version block.
void CheckProgramFiles(const std::string& guiExe, const std::string& cliExe)
{
    ProgramFile gui = ReadProgramFile(guiExe);
    Check(!gui.debugInfo && gui.manifest && gui.icon && gui.fileVersionMs != 0,
          "the dialog's program is stripped and carries its manifest, icon and version block");
    std::vector<std::string> images = gui.iconImages;
    std::sort(images.begin(), images.end());
    Check(images == std::vector<std::string> {"16/32", "24/32", "256/32", "32/32", "48/32"},
          "the icon has images of 16, 24, 32, 48 and 256 pixels in 32-bit colour");
    DialogTemplate about;
    char aboutText[64];
    std::snprintf(aboutText, sizeof aboutText, "Quillark GUI Version %lu.%lu", gui.fileVersionMs >> 16,
                  gui.fileVersionMs & 0xFFFF);
    Check(ReadDialogTemplate(guiExe, 100, about) && about.items.size() > 1 &&
              about.items[1].text == aboutText,
          std::string("the About box names the version block's version: ") + aboutText);
    if (cliExe.empty())
        return;
    ProgramFile cli = ReadProgramFile(cliExe);
    Check(!cli.debugInfo && cli.manifest && cli.icon && cli.fileVersionMs == gui.fileVersionMs &&
              cli.fileVersionLs == gui.fileVersionLs,
          "quillark.exe is stripped and carries its manifest, the icon and the dialog's version");
}

// What every group of checks works with: the program, started once from a
// folder it cannot write to, and a writable folder with two books.
struct Session {
    std::string exe, work, locked, cliExe;
    std::string book, page;  // a text and an HTML source in `work`
    std::string cyrillic, chinese;  // two folders in `work` named in those scripts
    std::string temp;  // the programs' temporary folder, also named so
    Gui gui;

    std::string Work(const std::string& name) const { return work + "\\" + name; }
    // Both path boxes and both check boxes, as one comparable value.
    std::string State() const
    {
        return gui.Box(kTextEdit) + "|" + gui.Box(kRomEdit) + "|" + (gui.Checked(kHtmlCheck) ? "H" : "-") +
               (gui.Checked(kUnwrapCheck) ? "U" : "-");
    }
};

void CheckBuilds(Session& s)
{
    Gui& gui = s.gui;
    Check(gui.Box(kTextEdit).empty() && gui.Box(kRomEdit).empty(), "both path boxes start empty");
    Check(!gui.Checked(kHtmlCheck) && !gui.Checked(kUnwrapCheck), "both check boxes start unchecked");

    // A build that works, with the options as the user left them. Unwrap
    // makes the build write a temporary file, which the program's working
    // directory would not take.
    SetText(gui.Item(kTextEdit), s.book);
    SetText(gui.Item(kRomEdit), s.Work("book.gba"));
    gui.SetChecked(kUnwrapCheck, true);
    std::string before = s.State();
    std::string caption, text;
    PressGo(gui, &caption, &text);
    Check(caption == "Success" && FirstLine(text) == "Successfully created GBA e-Book ROM.",
          "Go! builds the book and says so; got \"" + caption + "\" / \"" + text + "\"");
    Check(Contains(text, s.Work("book.gba") + ": ") &&
              Contains(text, " bytes, 1 lines, 0 chapters, 0 characters without a glyph"),
          "the success message adds the book's summary");
    Check(IsBook(ReadFile(s.Work("book.gba")), "Call me Ishmael."),
          "the ROM file holds the reader, the text from 0x2000, CR and NUL at the end");
    Check(s.State() == before, "after the build the boxes and check boxes are as they were");

    // The dialog stayed open and builds again, this time by Enter, which
    // presses the default button.
    ::DeleteFileA(s.Work("book.gba").c_str());
    ::PostMessageA(gui.Item(kTextEdit), WM_KEYDOWN, VK_RETURN, 0);
    ReadMessageBox(gui, &caption, &text);
    Check(caption == "Success" && IsBook(ReadFile(s.Work("book.gba")), "Call me Ishmael."),
          "Enter builds again");

    // Each failure keeps the fixed first line and names the file and the
    // system's reason below it.
    struct {
        std::string source, rom, named, what;
        std::string reason = "";  // the system's reason, where the test pins it
    } failing[] = {{s.Work("missing.txt"), s.Work("missing.gba"), s.Work("missing.txt"), "a missing source",
                    ": " + SystemMessage(ERROR_FILE_NOT_FOUND)},
                   {"", "", "", "both boxes empty", "No text file is named"},
                   {s.book, "", "", "an empty ROM box", "No ROM file is named"},
                   {s.book, s.Work("no-such-folder\\book.gba"), s.Work("no-such-folder\\book.gba"),
                    "an output folder that does not exist", ": " + SystemMessage(ERROR_PATH_NOT_FOUND)},
                   {s.book, s.work, s.work, "a folder as the output", ": The folder is not a file"},
                   {s.book, s.locked + "\\book.gba", s.locked + "\\book.gba",
                    "an output in a folder it cannot write to", ": " + SystemMessage(ERROR_ACCESS_DENIED)}};
    for (const auto& build : failing) {
        SetText(gui.Item(kTextEdit), build.source);
        SetText(gui.Item(kRomEdit), build.rom);
        PressGo(gui, &caption, &text);
        Check(caption == "Error!" && FirstLine(text) == "Unable to open files." &&
                  text.size() > FirstLine(text).size() &&
                  (build.named.empty() || Contains(text, "'" + build.named + "'")) &&
                  Contains(text, build.reason),
              build.what + " gives \"Unable to open files.\" / \"Error!\" and says \"" + build.reason +
                  "\"; got \"" + caption + "\" / \"" + text + "\"");
        Check(::IsWindow(gui.dialog) && ::IsWindowEnabled(gui.dialog), "the dialog stays open and usable");
    }

    // An output that is the source itself is refused before anything is
    // written, however the path is spelt.
    std::string bookBytes = ReadFile(s.book);
    SetText(gui.Item(kTextEdit), s.book);
    std::string sameBook = s.work + "\\.\\BOOK.TXT";
    SetText(gui.Item(kRomEdit), sameBook);
    PressGo(gui, &caption, &text);
    Check(caption == "Error!" && FirstLine(text) == "Unable to open files." && Contains(text, sameBook) &&
              ReadFile(s.book) == bookBytes,
          "an output that is the source is refused and the source kept; got \"" + text + "\"");
    Check(LeftInTemp().empty(),
          "the builds left nothing in the temporary folder; found \"" + LeftInTemp() + "\"");

    // A path box is read whole: a source path past 255 characters, and past
    // the system's old limit of 260, reaches the build uncut.
    std::string deep = MakeDeepFolder(s.work, 280);
    std::string longSource = deep + "\\long book.txt";
    WriteFile(longSource, "Long way down.\n");
    SetText(gui.Item(kTextEdit), longSource);
    SetText(gui.Item(kRomEdit), deep + "\\long book.gba");
    PressGo(gui, &caption, &text);
    Check(longSource.size() > MAX_PATH && caption == "Success" &&
              IsBook(ReadFile(deep + "\\long book.gba"), "Long way down."),
          "a path of " + std::to_string(longSource.size()) + " characters builds; got \"" + text + "\"");

    // Paths spelt with the \\?\ prefix, which opens long paths on any
    // system, are absolute as they stand: the book builds, and Preview finds
    // it.
    SetText(gui.Item(kTextEdit), "\\\\?\\" + s.book);
    SetText(gui.Item(kRomEdit), "\\\\?\\" + s.Work("prefixed.gba"));
    PressGo(gui, &caption, &text);
    Check(caption == "Success" && IsBook(ReadFile(s.Work("prefixed.gba")), "Call me Ishmael."),
          "a \\\\?\\ path builds; got \"" + caption + "\" / \"" + text + "\"");
    ::PostMessageA(gui.dialog, WM_SYSCOMMAND, kPreviewCommand, 0);
    HWND preview = gui.WaitForOwned();
    char title[256] = {};
    if (preview != nullptr) {
        ::GetWindowTextA(preview, title, sizeof title);
        ::PostMessageA(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
        WaitUntilGone(preview);
    }
    Check(std::string(title) == "Preview: prefixed.gba",
          "Preview shows the book built into a \\\\?\\ path; got \"" + std::string(title) + "\"");
}

// Types `text` into a box of the dialog as a keyboard or an input method
// does: each character a WM_CHAR in UTF-16, which the box's window
// procedures hand on to the edit control.
void Type(HWND box, const std::string& text)
{
    for (wchar_t c : Wide(text))
        ::PostMessageW(box, WM_CHAR, c, 1);
    ::Sleep(300);
}

// Paths typed in Cyrillic, Greek and Chinese reach both boxes whole, and
// the book builds.
void CheckTyping(Session& s)
{
    Gui gui;
    if (!StartGui(gui, s.exe, s.locked)) {
        Check(false, "the program starts again for typing");
        return;
    }
    std::string source = s.Work("Книга Βιβλίο 书.txt"), rom = s.Work("Ромео Ρωμαίος 罗密欧.gba");
    WriteFile(source, "Typed by hand.\r\n");
    Type(gui.Item(kTextEdit), source);
    Type(gui.Item(kRomEdit), rom);
    Check(gui.Box(kTextEdit) == source && gui.Box(kRomEdit) == rom,
          "Cyrillic, Greek and Chinese typed into both boxes stay as typed; got \"" + gui.Box(kTextEdit) +
              "\" and \"" + gui.Box(kRomEdit) + "\"");
    std::string caption, text;
    PressGo(gui, &caption, &text);
    Check(caption == "Success" && IsBook(ReadFile(rom), "Typed by hand."),
          "the typed paths build; got \"" + caption + "\" / \"" + text + "\"");
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// Go! into an existing file that is not a book asks first, No the
// default; No keeps the file, Yes replaces it; a book is replaced without
// a question.
void CheckNonBookOutput(Session& s)
{
    Gui& gui = s.gui;
    std::string notes = s.Work("notes.txt");
    WriteFile(notes, "My notes.\r\n");
    SetText(gui.Item(kTextEdit), s.book);
    SetText(gui.Item(kRomEdit), notes);
    Press(gui.Item(IDOK));
    Question no = AnswerQuestion(gui, IDNO);
    Check(no.caption == "Quillark GUI" && no.text == "notes.txt exists and is not a book. Replace it?" &&
              no.defaultButton == IDNO,
          "Go! into notes.txt asks \"notes.txt exists and is not a book. Replace it?\", No the default; got "
          "\"" +
              no.caption + "\" / \"" + no.text + "\", default " + std::to_string(no.defaultButton));
    Check(NoPopupFor(gui, 500) && ReadFile(notes) == "My notes.\r\n", "No builds nothing and keeps the file");
    Press(gui.Item(IDOK));
    AnswerQuestion(gui, IDYES);
    std::string caption, text;
    ReadMessageBox(gui, &caption, &text);
    Check(caption == "Success" && IsBook(ReadFile(notes), "Call me Ishmael."),
          "Yes replaces it with the book");
    PressGo(gui, &caption, &text);
    Check(caption == "Success", "a book is replaced without a question; got \"" + caption + "\"");
}

void CheckFileDialogs(Session& s)
{
    Gui& gui = s.gui;
    const char* openTitle = "Select text file to create GBA e-Book";

    // Cancelling either dialog changes nothing and shows nothing.
    SetText(gui.Item(kTextEdit), s.book);
    SetText(gui.Item(kRomEdit), s.Work("typed.gba"));
    std::string before = s.State();
    HWND open = OpenFileDialog(gui, kBrowseText, openTitle);
    Check(open != nullptr, std::string("Browse... for the text opens \"") + openTitle + "\"");
    if (open != nullptr) {
        std::vector<std::string> types = ComboItems(::GetDlgItem(open, kFileDialogTypeCombo));
        Check(types == std::vector<std::string> {"All Files (*.txt; *.htm; *.html; *.xhtml; *.epub)",
                                                 "Text Files (*.txt)", "HTML Files (*.htm; *.html; *.xhtml)",
                                                 "EPUB Books (*.epub)", "All Files (*.*)"} &&
                  Send(::GetDlgItem(open, kFileDialogTypeCombo), CB_GETCURSEL) == 0,
              "the Open dialog offers the text filters, the first one chosen");
        Check(!::IsWindowVisible(::GetDlgItem(open, kFileDialogReadOnlyCheck)),
              "the Open dialog offers no open-as-read-only choice");
        Press(::GetDlgItem(open, IDCANCEL));
        Check(WaitUntilGone(open) && NoPopupFor(gui, 500), "cancelling it shows nothing");
    }
    HWND save = OpenFileDialog(gui, kBrowseRom, "Save GBA e-Book ROM as?");
    Check(save != nullptr, "Browse... for the ROM opens \"Save GBA e-Book ROM as?\"");
    if (save != nullptr) {
        std::vector<std::string> types = ComboItems(::GetDlgItem(save, kFileDialogTypeCombo));
        Check(types == std::vector<std::string> {"GBA ROMs (*.gba; *.agb)", "All Files (*.*)"},
              "the Save dialog offers the ROM filters");
        Press(::GetDlgItem(save, IDCANCEL));
        Check(WaitUntilGone(save) && NoPopupFor(gui, 500), "cancelling it shows nothing");
    }
    Check(s.State() == before, "after cancelling, the boxes and check boxes are as they were");

    // Choosing a source fills the text box, guesses HTML and proposes the
    // ROM path, replacing what was typed; Unwrap keeps its state.
    open = OpenFileDialog(gui, kBrowseText, openTitle);
    if (open != nullptr) {
        ChooseInFileDialog(open, s.page);
        WaitUntilGone(open);
    }
    Check(s.State() == s.page + "|" + s.Work("page.GBA") + "|HU",
          "choosing page.htm sets the text box, checks HTML and proposes page.GBA; got \"" + s.State() +
              "\"");
    std::string caption, text;
    PressGo(gui, &caption, &text);
    Check(caption == "Success" && IsBook(ReadFile(s.Work("page.GBA")), "Hello & welcome"),
          "the chosen HTML source builds as HTML");

    // Choosing the output changes only the ROM box, to the name exactly as
    // typed: no extension is added. An existing file is taken only after
    // the user confirms.
    before = s.State();
    save = OpenFileDialog(gui, kBrowseRom, "Save GBA e-Book ROM as?");
    if (save != nullptr) {
        ChooseInFileDialog(save, s.Work("noext"));
        WaitUntilGone(save);
    }
    Check(s.State() == s.page + "|" + s.Work("noext") + "|HU",
          "a ROM file chosen without extension is taken as typed; got \"" + s.State() + "\"");
    save = OpenFileDialog(gui, kBrowseRom, "Save GBA e-Book ROM as?");
    if (save != nullptr) {
        ChooseInFileDialog(save, s.Work("book.gba"));
        HWND confirm = WaitForWindow(gui.process.dwProcessId, "", 5000, save);
        Check(confirm != nullptr, "choosing an existing ROM file asks first");
        if (confirm != nullptr)
            Press(::GetDlgItem(confirm, IDYES));
        WaitUntilGone(save);
    }
    Check(s.State() == s.page + "|" + s.Work("book.gba") + "|HU",
          "after the confirmation the ROM box holds it");

    // A chosen path is taken whole, whatever its length in bytes: here 120
    // Cyrillic letters, 240 bytes in UTF-8 besides the folder.
    std::string longName = s.cyrillic + "\\";
    for (int i = 0; i < 30; ++i)
        longName += "Книг";
    longName += ".htm";
    WriteFile(longName, "<p>Long name</p>");
    open = OpenFileDialog(gui, kBrowseText, openTitle);
    if (open != nullptr) {
        ChooseInFileDialog(open, longName);
        WaitUntilGone(open);
    }
    Check(longName.size() > 256 && gui.Box(kTextEdit) == longName &&
              gui.Box(kRomEdit) == longName.substr(0, longName.size() - 4) + ".GBA",
          "a Cyrillic path of " + std::to_string(longName.size()) +
              " bytes chosen in the Open dialog is taken whole; got \"" + s.State() + "\"");
}

// Books in folders named in Cyrillic and Chinese, built through a temporary
// folder named so too, with the unwrap stage's temporary file.
void CheckUnicodePaths(Session& s)
{
    Gui& gui = s.gui;
    struct {
        std::string source, rom;
    } books[] = {{s.cyrillic + "\\Война и мир.txt", s.chinese + "\\战争与和平.gba"},
                 {s.chinese + "\\红楼梦.txt", s.cyrillic + "\\Ärger über Bücher.gba"}};
    gui.SetChecked(kHtmlCheck, false);
    gui.SetChecked(kUnwrapCheck, true);
    for (const auto& book : books) {
        WriteFile(book.source, "Call me Ishmael.\r\nSome years ago.\r\n");
        SetText(gui.Item(kTextEdit), book.source);
        SetText(gui.Item(kRomEdit), book.rom);
        std::string caption, text;
        PressGo(gui, &caption, &text);
        Check(caption == "Success" && Contains(text, book.rom + ": ") &&
                  IsBook(ReadFile(book.rom), "Call me Ishmael. Some years ago."),
              book.source + " builds into " + book.rom + "; got \"" + caption + "\" / \"" + text + "\"");
    }
    Check(LeftInTemp().empty(), "the builds left nothing in " + s.temp + "; found \"" + LeftInTemp() + "\"");
}

// A UTF-8 book without a BOM: the build guesses its encoding and the ROM
// holds its quotes, dashes and accents as the console's Windows-1252 bytes,
// its Polish letters at the codes the book leaves free (a set of its own);
// a character without a glyph becomes '?' and the summary counts it and
// names its script.
void CheckUtf8Book(Session& s)
{
    Gui& gui = s.gui;
    bool html = gui.Checked(kHtmlCheck), unwrap = gui.Checked(kUnwrapCheck);  // what later checks expect
    gui.SetChecked(kHtmlCheck, false);
    gui.SetChecked(kUnwrapCheck, false);
    WriteFile(s.Work("utf8.txt"), "\xE2\x80\x9CWhat a pity,\xE2\x80\x9D said Madame.\r\n"
                                  "Zo\xC3\xAB\xE2\x80\x99s cr\xC3\xA8me \xE2\x80\x94 na\xC3\xAFve, "
                                  "\xC5\x82\xC3\xB3"
                                  "d\xC5\xBA \xE6\x9D\xB1\r\n");
    SetText(gui.Item(kTextEdit), s.Work("utf8.txt"));
    SetText(gui.Item(kRomEdit), s.Work("utf8.gba"));
    std::string caption, text;
    PressGo(gui, &caption, &text);
    Check(caption == "Success" && Contains(text, ", 1 characters without a glyph (Chinese ") &&
              IsBook(ReadFile(s.Work("utf8.gba")), "\x93What a pity,\x94 said Madame.\r"
                                                   "Zo\xEB\x92s cr\xE8me \x97 na\xEFve, \x80\xF3"
                                                   "d\x81 ?\r"),
          "a UTF-8 book builds in the console's characters; got \"" + caption + "\" / \"" + text + "\"");

    // What the user must know of a book comes right below the fixed text:
    // a source cut at a Ctrl-Z; a book that would be mostly '?' is no
    // success, and the reason names its script.
    struct {
        std::string name, bytes, caption, firstLine, said;
    } told[] = {
        {"ctrlz.txt", "Call me Ishmael.\r\n\x1AThe rest.\r\n", "Success",
         "Successfully created GBA e-Book ROM.",
         "Warning: '" + s.Work("ctrlz.txt") + "': the 11 bytes after a Ctrl-Z (0x1A) byte are left out"},
        {"arabic.txt", "\xD9\x83\xD8\xA7\xD9\x86 \xD8\xA7\xD9\x84\xD8\xB5\xD8\xA8\xD8\xA7\xD8\xAD ok\r\n",
         "Error!", "Unable to open files.", "build failed: '" + s.Work("arabic.txt") + "': the text is "}};
    for (const auto& book : told) {
        WriteFile(s.Work(book.name), book.bytes);
        SetText(gui.Item(kTextEdit), s.Work(book.name));
        SetText(gui.Item(kRomEdit), s.Work(book.name + ".gba"));
        PressGo(gui, &caption, &text);
        std::string below =
            text.substr(std::min(text.size(), text.find_first_not_of("\r\n", FirstLine(text).size())));
        Check(caption == book.caption && FirstLine(text) == book.firstLine &&
                  FirstLine(below).rfind(book.said, 0) == 0,
              book.name + " gives \"" + book.firstLine + "\", then \"" + book.said + "...\"; got \"" + text +
                  "\"");
    }
    gui.SetChecked(kHtmlCheck, html);
    gui.SetChecked(kUnwrapCheck, unwrap);
}

// Both dialogs open in the middle: of the screen, and of the main dialog.
void CheckWindowLook(Session& s)
{
    Gui& gui = s.gui;
    auto middle = [](const RECT& r) { return POINT {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    auto sameMiddle = [](POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    RECT work = {}, dialog = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    ::GetWindowRect(gui.dialog, &dialog);
    Check(sameMiddle(middle(dialog), middle(work)), "the main dialog opens in the middle of the screen");
    ::PostMessageA(gui.dialog, WM_SYSCOMMAND, kAboutCommand, 0);
    HWND about = WaitForWindow(gui.process.dwProcessId, "About Quillark GUI");
    RECT box = {};
    if (about != nullptr)
        ::GetWindowRect(about, &box);
    Check(about != nullptr && sameMiddle(middle(box), middle(dialog)),
          "the About box opens in the middle of the main dialog");
    if (about != nullptr) {
        Press(::GetDlgItem(about, IDOK));
        WaitUntilGone(about);
    }
}

void CheckDrops(Session& s)
{
    Gui& gui = s.gui;
    gui.SetChecked(kHtmlCheck, true);
    DropFile(gui, gui.Item(kTextEdit), s.book);
    ::Sleep(300);
    Check(s.State() == s.book + "|" + s.Work("book.GBA") + "|-U",
          "a text file dropped on the text box is taken as the chosen source; got \"" + s.State() + "\"");
    DropFile(gui, gui.Item(kRomEdit), s.Work("dropped.gba"));
    ::Sleep(300);
    Check(s.State() == s.book + "|" + s.Work("dropped.gba") + "|-U",
          "a file dropped on the ROM box becomes the ROM path");
    std::string chinese = s.chinese + "\\红楼梦.html";
    DropFile(gui, gui.Item(kTextEdit), chinese);
    ::Sleep(300);
    Check(s.State() == chinese + "|" + s.chinese + "\\红楼梦.GBA|HU",
          "a dropped file with a Chinese name is taken whole; got \"" + s.State() + "\"");
}

// An EPUB book and an XHTML page dropped on the text box build as what
// they are, whatever the HTML box says.
void CheckBookFormats(Session& s)
{
    Gui& gui = s.gui;
    std::string epub = s.cyrillic + "\\Книга.epub", xhtml = s.Work("page.xhtml");
    WriteFile(epub,
              MakeZip(EpubFiles("Moby-Dick", "Herman Melville",
                                {"<h1>Loomings</h1><p>Call me Ishmael.</p>", "<h1>The Carpet-Bag</h1>"})));
    WriteFile(xhtml, "<html><head><style>p { margin: 0 }</style></head>"
                     "<body><h1>Loomings</h1><p>Call me&nbsp;Ishmael&hellip;</p></body></html>");
    struct {
        std::string source;
        bool htmlTicked;
        std::string text, summary;
    } books[] = {{epub, false,
                  "Moby-Dick\r\rHerman Melville\r\r~Loomings\r\rCall me Ishmael.\r\r~The Carpet-Bag\r",
                  " 2 chapters"},
                 {epub, true, "~Loomings\r\rCall me Ishmael.\r", " 2 chapters"},
                 {xhtml, false, "~Loomings\r\rCall me\xA0Ishmael\x85\r", " 1 chapters"}};
    gui.SetChecked(kUnwrapCheck, false);
    for (const auto& book : books) {
        DropFile(gui, gui.Item(kTextEdit), book.source);
        ::Sleep(300);
        std::string rom = book.source.substr(0, book.source.rfind('.')) + ".GBA";
        Check(s.State() == book.source + "|" + rom + "|--",
              "a dropped " + book.source + " needs no check box; got \"" + s.State() + "\"");
        gui.SetChecked(kHtmlCheck, book.htmlTicked);
        std::string caption, text;
        PressGo(gui, &caption, &text);
        Check(caption == "Success" && Contains(text, book.summary) && IsBook(ReadFile(rom), book.text),
              book.source + (book.htmlTicked ? " with HTML ticked" : "") + " builds as what it is; got \"" +
                  caption + "\" / \"" + text + "\"");
    }

    // A file named .epub that is no EPUB book fails, and says so.
    std::string broken = s.Work("broken.epub");
    WriteFile(broken, "Call me Ishmael.\r\n");
    DropFile(gui, gui.Item(kTextEdit), broken);
    ::Sleep(300);
    std::string caption, text;
    PressGo(gui, &caption, &text);
    Check(caption == "Error!" && FirstLine(text) == "Unable to open files." &&
              Contains(text, "'" + broken + "' is not a readable EPUB book: "),
          "a broken EPUB is refused with the reason; got \"" + caption + "\" / \"" + text + "\"");
}

// A book named on the command line ("Open with", a drop on the program's
// icon) is taken as if chosen; a file dropped anywhere on the dialog fills
// the text box; of several files the first is taken and the message names
// the rest; a folder is refused, on either box.
void CheckOpenWithAndDrops(Session& s)
{
    std::string page = s.cyrillic + "\\Страница.htm";
    WriteFile(page, "<p>Opened with the program.</p>");
    Gui opened;
    if (StartGui(opened, s.exe, s.locked, "\"" + page + "\"")) {
        ::Sleep(300);
        Session view = s;
        view.gui = opened;
        Check(view.State() == page + "|" + s.cyrillic + "\\Страница.GBA|H-",
              "quillark_gui.exe PAGE fills the text box, guesses HTML and proposes the ROM; got \"" +
                  view.State() + "\"");
        std::string caption, text;
        PressGo(opened, &caption, &text);
        Check(caption == "Success" &&
                  IsBook(ReadFile(s.cyrillic + "\\Страница.GBA"), "Opened with the program."),
              "the book it was started with builds");
        Press(opened.Item(IDCANCEL));
        Ended(opened);
    } else {
        Check(false, "the program starts with a book on its command line");
    }

    Gui gui;
    if (!StartGui(gui, s.exe, s.locked, "\"" + s.cyrillic + "\"")) {
        Check(false, "the program starts with a folder on its command line");
        return;
    }
    Session view = s;
    view.gui = gui;
    std::string caption, text;
    ReadMessageBox(gui, &caption, &text);
    Check(caption == "Error!" && Contains(text, "'" + s.cyrillic + "' is a folder, not a file.") &&
              view.State() == "||--",
          "started with a folder, it refuses it and leaves the boxes empty; got \"" + caption + "\" / \"" +
              text + "\", \"" + view.State() + "\"");

    DropFile(gui, gui.dialog, s.book);
    ::Sleep(300);
    Check(view.State() == s.book + "|" + s.Work("book.GBA") + "|--",
          "a file dropped on the dialog, off the boxes, is taken as the source; got \"" + view.State() +
              "\"");

    struct {
        HWND target;
        const char* where;
        std::string state;
    } several[] = {{gui.dialog, "the dialog", s.page + "|" + s.Work("page.GBA") + "|H-"},
                   {gui.Item(kRomEdit), "the ROM box", s.page + "|" + s.Work("first.gba") + "|H-"}};
    for (const auto& drop : several) {
        std::string first = drop.target == gui.dialog ? s.page : s.Work("first.gba");
        DropFiles(gui, drop.target, {first, s.book, s.Work("third.txt")});
        ReadMessageBox(gui, &caption, &text);
        Check(caption == "Quillark GUI" && Contains(text, "3 files were dropped; only the first is used") &&
                  Contains(text, "'" + s.book + "'") && Contains(text, "'" + s.Work("third.txt") + "'") &&
                  view.State() == drop.state,
              std::string("of three files dropped on ") + drop.where +
                  " the first is taken and the rest named ignored; got \"" + caption + "\" / \"" + text +
                  "\", \"" + view.State() + "\"");
    }
    for (HWND target : {gui.Item(kTextEdit), gui.Item(kRomEdit)}) {
        std::string before = view.State();
        DropFile(gui, target, s.chinese);
        ReadMessageBox(gui, &caption, &text);
        Check(caption == "Error!" && Contains(text, "is a folder, not a file.") && view.State() == before,
              std::string("a folder dropped on the ") + (target == gui.Item(kTextEdit) ? "text" : "ROM") +
                  " box is refused and changes nothing; got \"" + caption + "\" / \"" + text + "\"");
    }
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// The About box: from the system menu, and for any system command 16 to
// 31; it closes by OK, Esc and its Close command.
void CheckAboutBox(Session& s)
{
    Gui& gui = s.gui;
    std::string before = s.State();
    struct {
        UINT command;  // 0: through the system menu
        const char* closeBy;
    } ways[] = {{0, "OK"}, {0x1F, "Esc"}, {kAboutCommand | 0x5, "Close"}};
    for (const auto& way : ways) {
        if (way.command == 0) {
            // Alt+Space. Once the menu shows, its own loop reads the keys
            // from the program's queue (before, the dialog would take
            // them); Up from the first entry wraps round to the last one,
            // Preview, and once more to About.
            ::PostMessageA(gui.dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
            Check(WaitForWindow(gui.process.dwProcessId, "", kWaitMs, nullptr, "#32768") != nullptr,
                  "Alt+Space opens the system menu");
            ::PostMessageA(gui.dialog, WM_KEYDOWN, VK_UP, 0);
            ::PostMessageA(gui.dialog, WM_KEYDOWN, VK_UP, 0);
            ::PostMessageA(gui.dialog, WM_KEYDOWN, VK_RETURN, 0);
        } else {
            ::PostMessageA(gui.dialog, WM_SYSCOMMAND, way.command, 0);
        }
        HWND about = WaitForWindow(gui.process.dwProcessId, "About Quillark GUI");
        std::vector<std::string> texts = about ? StaticTexts(about) : std::vector<std::string> {};
        bool hasIcon = false;
        for (HWND child = about ? ::GetWindow(about, GW_CHILD) : nullptr; child;
             child = ::GetWindow(child, GW_HWNDNEXT))
            hasIcon = hasIcon || (::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
        char label[128];
        if (way.command == 0)
            std::snprintf(label, sizeof label, "the system menu's About entry opens the About box");
        else
            std::snprintf(label, sizeof label, "system command 0x%02X opens the About box", way.command);
        Check(about != nullptr && !texts.empty() && texts.front() == "Quillark GUI Version 1.0" && hasIcon,
              label);
        if (about == nullptr)
            continue;
        Check(::GetWindow(about, GW_OWNER) == gui.dialog && !::IsWindowEnabled(gui.dialog),
              "the About box is modal to the main dialog");
        if (std::strcmp(way.closeBy, "OK") == 0)
            Press(::GetDlgItem(about, IDOK));
        else if (std::strcmp(way.closeBy, "Esc") == 0)
            ::PostMessageA(::GetDlgItem(about, IDOK), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            ::PostMessageA(about, WM_SYSCOMMAND, SC_CLOSE, 0);
        Check(WaitUntilGone(about) && ::IsWindowEnabled(gui.dialog),
              std::string("the About box closes by ") + way.closeBy);
    }
    Check(s.State() == before, "after the About box the boxes and check boxes are as they were");
}

// The system menu's Preview entry: nothing before a book is built, then
// the first page of the last book, twice the console's size.
void CheckPreview(Session& s)
{
    Gui gui;
    if (!StartGui(gui, s.exe, s.locked)) {
        Check(false, "the program starts again for the preview");
        return;
    }
    ::PostMessageA(gui.dialog, WM_SYSCOMMAND, kPreviewCommand, 0);
    Check(NoPopupFor(gui, 500), "before a book is built, Preview shows nothing");

    std::string caption, text;
    HWND preview = BuildAndPreview(gui, s.book, s.Work("preview.gba"), &caption, &text);
    RECT client = {};
    char title[256] = {};
    if (preview != nullptr) {
        ::Sleep(300);  // let it paint
        ::GetClientRect(preview, &client);
        ::GetWindowTextA(preview, title, sizeof title);
    }
    // The page, then the status line below it.
    Check(preview != nullptr && client.right == 480 && client.bottom > 320 + 40 &&
              std::string(title) == "Preview: preview.gba",
          "after a build, Preview opens \"Preview: preview.gba\" with a 480 x 320 picture and a status line; "
          "got \"" +
              std::string(title) + "\", " + std::to_string(client.right) + " x " +
              std::to_string(client.bottom));
    if (preview == nullptr)
        return;

    // Read off the screen: the page's background in its corners, and the
    // first line's text in other colours.
    POINT origin = {0, 0};
    ::ClientToScreen(preview, &origin);
    HDC screen = ::GetDC(nullptr);
    COLORREF background = ::GetPixel(screen, origin.x, origin.y);
    bool textDrawn = false;
    for (int y = 0; y < 24 && !textDrawn; ++y)
        for (int x = 0; x < 200 && !textDrawn; ++x)
            textDrawn = ::GetPixel(screen, origin.x + x, origin.y + y) != background;
    bool cornersAlike = ::GetPixel(screen, origin.x + 479, origin.y + 319) == background;
    ::ReleaseDC(nullptr, screen);
    Check(textDrawn && cornersAlike, "the picture is the book's first page");

    ::PostMessageA(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
    Check(WaitUntilGone(preview) && ::IsWindowEnabled(gui.dialog), "the Preview window closes");
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// The Preview window's status line: the static control below the page.
std::string PreviewStatus(HWND preview)
{
    for (HWND child = ::GetWindow(preview, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "Static")
            return TextOf(child);
    return "(no status line)";
}

// A fingerprint of pixels 0x00RRGGBB (the top byte ignored).
std::uint64_t Fingerprint(const std::vector<std::uint32_t>& pixels)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (std::uint32_t pixel : pixels)
        hash = (hash ^ (pixel & 0xFFFFFF)) * 1099511628211ull;
    return hash;
}

// The fingerprint of a picture, as PageOnScreen takes it off the screen.
std::uint64_t Fingerprint(const Picture& picture)
{
    std::vector<std::uint32_t> pixels;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        pixels.push_back(picture.rgb[i] << 16 | picture.rgb[i + 1] << 8 | picture.rgb[i + 2]);
    return Fingerprint(pixels);
}

// A fingerprint of the page the Preview window shows, read off the screen.
std::uint64_t PageOnScreen(HWND preview)
{
    POINT origin = {0, 0};
    ::ClientToScreen(preview, &origin);
    RECT client = {};
    ::GetClientRect(preview, &client);
    const int width = client.right, height = client.right * 2 / 3;  // the page is 240 x 160 scaled
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    ::SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    ::GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return Fingerprint(pixels);
}

// Presses a key in the Preview window, Shift held or not, and lets it
// redraw.
void PressKey(HWND window, WPARAM key, bool shift = false)
{
    DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    if (shift) {
        ::AttachThreadInput(::GetCurrentThreadId(), thread, TRUE);
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = 0x80;
        ::SetKeyboardState(keys);
    }
    ::PostMessageA(window, WM_KEYDOWN, key, 1);
    ::Sleep(250);
    if (shift) {
        BYTE keys[256] = {};
        ::GetKeyboardState(keys);
        keys[VK_SHIFT] = 0;
        ::SetKeyboardState(keys);
        ::AttachThreadInput(::GetCurrentThreadId(), thread, FALSE);
    }
}

// The Preview window turns pages with the console's moves: a book of
// three chapters of 20 lines, 63 lines in all, so five pages (lines 1, 14,
// 27, 40 and 53 at the top), chapters at lines 1, 22 and 43.
void CheckPreviewPages(Session& s)
{
    Gui gui;
    if (!StartGui(gui, s.exe, s.locked)) {
        Check(false, "the program starts again for the preview's pages");
        return;
    }
    std::string source;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        source += "~Chapter " + std::to_string(chapter) + "\r\n";
        for (int line = 1; line <= 20; ++line)
            source += "Line " + std::to_string(line) + " of chapter " + std::to_string(chapter) + "\r\n";
    }
    WriteFile(s.Work("pages.txt"), source);
    std::string caption, text;
    HWND preview = BuildAndPreview(gui, s.Work("pages.txt"), s.Work("pages.gba"), &caption, &text);
    Check(preview != nullptr, "the Preview window of a five-page book opens");
    if (preview == nullptr)
        return;
    ::Sleep(300);
    std::string status = PreviewStatus(preview);
    Check(FirstLine(status) == "Page 1 of 5" && Contains(status, "Page Down") &&
              Contains(status, "Shift+Tab"),
          "its status line gives the page number and the keys; got \"" + status + "\"");
    std::uint64_t firstPage = PageOnScreen(preview);

    struct {
        WPARAM key;
        bool shift;
        const char* name;
        const char* page;  // the status line's first line afterwards
    } presses[] = {{'A', false, "A", "Page 2 of 5"},
                   {VK_SPACE, false, "Space", "Page 3 of 5"},
                   {VK_NEXT, false, "Page Down", "Page 4 of 5"},
                   {VK_RIGHT, false, "Right", "Page 5 of 5"},
                   {VK_RIGHT, false, "Right on the last page", "Page 5 of 5"},
                   {'B', false, "B", "Page 4 of 5"},
                   {VK_PRIOR, false, "Page Up", "Page 3 of 5"},
                   {VK_LEFT, false, "Left", "Page 2 of 5"},
                   {VK_END, false, "End", "Page 5 of 5"},
                   {VK_HOME, false, "Home", "Page 1 of 5"},
                   {VK_TAB, false, "Tab (Select)", "Page 2 of 5"},
                   {VK_TAB, false, "Tab again", "Page 4 of 5"},
                   {VK_TAB, true, "Shift+Tab (Start)", "Page 2 of 5"},
                   {VK_HOME, false, "Home", "Page 1 of 5"}};
    for (const auto& press : presses) {
        PressKey(preview, press.key, press.shift);
        std::string now = FirstLine(PreviewStatus(preview));
        Check(now == press.page,
              std::string(press.name) + " leads to \"" + press.page + "\"; got \"" + now + "\"");
    }
    Check(PageOnScreen(preview) == firstPage, "Home shows the first page again");
    PressKey(preview, VK_DOWN);
    std::uint64_t lineDown = PageOnScreen(preview);
    PressKey(preview, VK_UP);
    Check(lineDown != firstPage && FirstLine(PreviewStatus(preview)) == "Page 1 of 5" &&
              PageOnScreen(preview) == firstPage,
          "Down moves the page by a line, Up moves it back");
    PressKey(preview, VK_ESCAPE);
    Check(WaitUntilGone(preview) && ::IsWindowEnabled(gui.dialog), "Esc closes the Preview window");
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// A Japanese book builds with every character drawn from its own wide
// font, and Preview shows its first page and the next exactly as the
// preview library draws them from the book (twice the console's size).
void CheckWideBook(Session& s)
{
    Gui gui;
    if (!StartGui(gui, s.exe, s.locked)) {
        Check(false, "the program starts again for a Japanese book");
        return;
    }
    // "Chapter one", then 30 lines of "In the morning we walked to the sea."
    std::string source = "~\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0\r\n";
    for (int line = 1; line <= 30; ++line)
        source += std::to_string(line) +
                  " \xE6\x9C\x9D\xE3\x80\x81\xE7\xA7\x81\xE3\x81\x9F\xE3\x81\xA1"
                  "\xE3\x81\xAF\xE6\xB5\xB7\xE3\x81\xBE\xE3\x81\xA7\xE6\xAD\xA9\xE3\x81\x84\xE3\x81\x9F"
                  "\xE3\x80\x82\r\n";
    WriteFile(s.Work("wide.txt"), source);
    std::string caption, text;
    HWND preview = BuildAndPreview(gui, s.Work("wide.txt"), s.Work("wide.gba"), &caption, &text);
    Check(caption == "Success" && Contains(text, ", 0 characters without a glyph"),
          "a Japanese book builds with every character drawn; got \"" + caption + "\" / \"" + text + "\"");
    PagePreview pages;
    std::string why;
    const bool loaded = LoadBookPages(s.Work("wide.gba"), pages, why);
    Check(loaded && pages.PageCount() == 3, "the preview library reads it: " + why);
    Check(preview != nullptr, "the Preview window of the Japanese book opens");
    if (preview == nullptr || !loaded)
        return;
    ::Sleep(300);
    std::size_t second = 0;
    pages.PageStart(2, second);
    Check(PageOnScreen(preview) == Fingerprint(PagePicture(pages, 0, 2)),
          "Preview shows the Japanese book's first page as the preview library draws it");
    PressKey(preview, 'A');
    Check(PageOnScreen(preview) == Fingerprint(PagePicture(pages, second, 2)) &&
              FirstLine(PreviewStatus(preview)) == "Page 2 of 3",
          "A shows its second page as the preview library draws it");
    PressKey(preview, VK_ESCAPE);
    Check(WaitUntilGone(preview), "Esc closes the Preview window");
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// On a monitor of 144 DPI (Windows' 150%) the page is three times the
// console's size, in whole pixels.
void CheckPreviewDpi(Session& s)
{
    HKEY desktop = nullptr;
    ::RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &desktop, nullptr);
    DWORD dpi = 144;
    ::RegSetValueExA(desktop, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    Gui gui;
    bool started = StartGui(gui, s.exe, s.locked);
    ::RegDeleteValueA(desktop, "LogPixels");
    ::RegCloseKey(desktop);
    if (!started) {
        Check(false, "the program starts at 144 DPI");
        return;
    }
    WriteFile(s.Work("dpi.txt"), "Call me Ishmael.\r\n");
    std::string caption, text;
    HWND preview = BuildAndPreview(gui, s.Work("dpi.txt"), s.Work("dpi.gba"), &caption, &text);
    RECT client = {};
    if (preview != nullptr)
        ::GetClientRect(preview, &client);
    Check(preview != nullptr && client.right == 720,
          "at 144 DPI the preview's page is 720 pixels wide; got " + std::to_string(client.right));
    if (preview != nullptr) {
        ::PostMessageA(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
        WaitUntilGone(preview);
    }
    Press(gui.Item(IDCANCEL));
    Ended(gui);
}

// "Close", Esc and the window's Close command end the program.
void CheckClosing(Session& s)
{
    Press(s.gui.Item(IDCANCEL));
    Check(Ended(s.gui), "Close ends the program");
    for (const char* how : {"Esc", "the Close command"}) {
        Gui again;
        if (!StartGui(again, s.exe, s.locked))
            continue;
        if (std::strcmp(how, "Esc") == 0)
            ::PostMessageA(again.Item(kTextEdit), WM_KEYDOWN, VK_ESCAPE, 0);
        else
            ::PostMessageA(again.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        Check(Ended(again), std::string(how) + " ends the program");
    }
}

// Runs quillark.exe with `arguments` in `folder` and returns its exit code.
DWORD RunCli(const std::string& cliExe, const std::string& arguments, const std::string& folder)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION cli = {};
    std::string commandLine = "\"" + cliExe + "\" " + arguments;
    DWORD cliExit = 1;
    if (::CreateProcessA(cliExe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                         &startup, &cli)) {
        ::WaitForSingleObject(cli.hProcess, kWaitMs);
        ::GetExitCodeProcess(cli.hProcess, &cliExit);
        ::CloseHandle(cli.hProcess);
        ::CloseHandle(cli.hThread);
    }
    return cliExit;
}

// Runs quillark.exe with `arguments` in `folder` and returns what it wrote
// to standard output.
std::string CliOutput(const std::string& cliExe, const std::string& arguments, const std::string& folder)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    std::string path = folder + "\\cli output.txt";
    HANDLE out = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    PROCESS_INFORMATION cli = {};
    std::string commandLine = "\"" + cliExe + "\" " + arguments;
    if (::CreateProcessA(cliExe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                         &startup, &cli)) {
        ::WaitForSingleObject(cli.hProcess, kWaitMs);
        ::CloseHandle(cli.hProcess);
        ::CloseHandle(cli.hThread);
    }
    ::CloseHandle(out);
    std::string output = ReadFile(path);
    ::DeleteFileA(path.c_str());
    return output;
}

// The command line, built for Windows from the same sources, with the
// same kinds of paths, started from the folder it cannot write to.
void CheckCommandLine(const Session& s, const std::string& cliExe)
{
    std::string deep = MakeDeepFolder(s.work, 280);
    struct {
        std::string source, rom, text;
    } builds[] = {{s.book, s.Work("cli.gba"), "Call me Ishmael."},
                  {s.cyrillic + "\\Война и мир.txt", s.chinese + "\\命令行.gba", "Call me Ishmael."},
                  {s.chinese + "\\红楼梦.txt", s.cyrillic + "\\Командная строка.gba", "Call me Ishmael."},
                  {deep + "\\long book.txt", deep + "\\cli.gba", "Long way down."},
                  {"\\\\?\\" + s.book, "\\\\?\\" + s.Work("cli prefixed.gba"), "Call me Ishmael."},
                  {s.book, s.Work(std::string(251, 'n') + ".gba"), "Call me Ishmael."}};
    for (const auto& build : builds) {
        DWORD cliExit =
            RunCli(cliExe, "build \"" + build.source + "\" --unwrap -o \"" + build.rom + "\"", s.locked);
        Check(cliExit == 0 && IsBook(ReadFile(build.rom), build.text),
              "quillark.exe build " + build.source + " -o " + build.rom + " writes the book; exit " +
                  std::to_string(cliExit));
    }

    // '/' separates folders as '\' does: each book gets its own ROM file
    // beside it, not one named after the folder's extension.
    ::CreateDirectoryA(s.Work("my.books").c_str(), nullptr);
    WriteFile(s.Work("my.books\\alice"), "Alice in the folder.\r\n");
    WriteFile(s.Work("alice"), "Alice beside it.\r\n");
    struct {
        std::string folder, source, rom, text;
    } slashed[] = {{s.work, "my.books/alice", s.Work("my.books\\alice.GBA"), "Alice in the folder."},
                   {s.work, "./alice", s.Work("alice.GBA"), "Alice beside it."},
                   {s.Work("my.books"), "../alice", s.Work("alice.GBA"), "Alice beside it."}};
    for (const auto& build : slashed) {
        ::DeleteFileA(build.rom.c_str());
        DWORD cliExit = RunCli(cliExe, "build " + build.source, build.folder);
        Check(cliExit == 0 && IsBook(ReadFile(build.rom), build.text),
              "quillark.exe build " + build.source + " in " + build.folder + " writes " + build.rom +
                  "; exit " + std::to_string(cliExit));
    }
    Check(::GetFileAttributesA(s.Work("my.GBA").c_str()) == INVALID_FILE_ATTRIBUTES &&
              ::GetFileAttributesA(s.Work(".GBA").c_str()) == INVALID_FILE_ATTRIBUTES &&
              ::GetFileAttributesA(s.Work("my.books\\..GBA").c_str()) == INVALID_FILE_ATTRIBUTES,
          "no ROM file is named after a folder");

    // "/?" is the help, as in every Windows program, for the program and for
    // its build command; --version is the version of the program files.
    for (const char* asked : {"/?", "build /?"}) {
        std::string help = CliOutput(cliExe, asked, s.work);
        Check(help.rfind("usage: quillark ", 0) == 0,
              std::string("quillark.exe ") + asked + " prints the help; got \"" + help.substr(0, 60) + "\"");
    }
    ProgramFile file = ReadProgramFile(cliExe);
    char version[64];
    std::snprintf(version, sizeof version, "quillark %lu.%lu.%lu.%lu", file.fileVersionMs >> 16,
                  file.fileVersionMs & 0xFFFF, file.fileVersionLs >> 16, file.fileVersionLs & 0xFFFF);
    std::string printed = CliOutput(cliExe, "--version", s.work);
    Check(printed.substr(0, printed.find_first_of("\r\n")) == version,
          "quillark.exe --version names the version block's version, " + std::string(version) + "; got \"" +
              printed + "\"");

    // A file that is not a book is kept without --force, replaced with it.
    std::string notes = s.Work("cli notes.txt");
    WriteFile(notes, "My notes.\r\n");
    DWORD kept = RunCli(cliExe, "build \"" + s.book + "\" -o \"" + notes + "\"", s.locked);
    Check(kept == 7 && ReadFile(notes) == "My notes.\r\n",
          "quillark.exe keeps a file that is not a book, exit 7; exit " + std::to_string(kept));
    DWORD forced = RunCli(cliExe, "build \"" + s.book + "\" -o \"" + notes + "\" --force", s.locked);
    Check(forced == 0 && IsBook(ReadFile(notes), "Call me Ishmael."), "with --force it replaces it");
    Check(LeftInTemp().empty(),
          "quillark.exe left nothing in the temporary folder; found \"" + LeftInTemp() + "\"");
}

int RunTests(const std::string& exe, const std::string& work, const std::string& locked,
             const std::string& cliExe)
{
    Session s;
    s.exe = exe;
    s.work = work;
    s.locked = locked;
    s.cliExe = cliExe;
    s.book = s.Work("book.txt");
    s.page = s.Work("page.htm");
    s.cyrillic = s.Work("Книги");
    s.chinese = s.Work("书籍");
    s.temp = s.Work("Временные 临时");
    WriteFile(s.book, "Call me Ishmael.\r\nSome years ago.\r\n");
    WriteFile(s.page, "<html><body><p>Hello &amp; welcome</p></body></html>\r\n");
    for (const std::string& folder : {s.cyrillic, s.chinese, s.temp})
        Check(::CreateDirectoryA(folder.c_str(), nullptr) != 0, "made the folder " + folder);
    // The programs this driver starts inherit it as their temporary folder.
    ::SetEnvironmentVariableA("TEMP", s.temp.c_str());
    ::SetEnvironmentVariableA("TMP", s.temp.c_str());

    CheckTemplates(exe);
    CheckProgramFiles(exe, cliExe);

    HANDLE probe = ::CreateFileA((locked + "\\probe.tmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    Check(probe == INVALID_HANDLE_VALUE, "the locked folder takes no new files");
    if (probe != INVALID_HANDLE_VALUE)
        ::CloseHandle(probe);

    Check(StartGui(s.gui, exe, locked), "the main dialog opens, started from a folder it cannot write to");
    if (s.gui.dialog == nullptr)
        return 1;
    // In this order: a group may rely on the boxes as the one before left
    // them. QUILLARK_GUI_TESTS (names, comma-separated) runs only some of
    // them, for working on one.
    struct {
        const char* name;
        void (*run)(Session& s);
    } groups[] = {{"look", CheckWindowLook},
                  {"builds", CheckBuilds},
                  {"non-book", CheckNonBookOutput},
                  {"typing", CheckTyping},
                  {"unicode", CheckUnicodePaths},
                  {"utf8", CheckUtf8Book},
                  {"file-dialogs", CheckFileDialogs},
                  {"drops", CheckDrops},
                  {"formats", CheckBookFormats},
                  {"open-with", CheckOpenWithAndDrops},
                  {"about", CheckAboutBox},
                  {"closing", CheckClosing},
                  {"preview", CheckPreview},
                  {"preview-pages", CheckPreviewPages},
                  {"wide", CheckWideBook},
                  {"preview-dpi", CheckPreviewDpi},
                  {"cli", [](Session& s) {
                       if (!s.cliExe.empty())
                           CheckCommandLine(s, s.cliExe);
                   }}};
    char only[256] = {};
    ::GetEnvironmentVariableA("QUILLARK_GUI_TESTS", only, sizeof only);
    for (const auto& group : groups)
        if (only[0] == '\0' || Contains("," + std::string(only) + ",", "," + std::string(group.name) + ","))
            group.run(s);

    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

// The running program's main dialog.
HWND FindMainDialog()
{
    return ::FindWindowA("#32770", "Quillark GUI");
}

// Poses for the screenshots: the main dialog filled in, then the About box
// over it.
int PoseMain(const std::string& exe)
{
    Gui gui;
    if (!StartGui(gui, exe, ""))
        return 1;
    SetText(gui.Item(kTextEdit), "C:\\Books\\alice29.txt");
    SetText(gui.Item(kRomEdit), "C:\\Books\\alice29.GBA");
    gui.SetChecked(kUnwrapCheck, true);
    ::Sleep(500);
    return 0;
}

int PoseAbout()
{
    HWND dialog = FindMainDialog();
    ::PostMessageA(dialog, WM_SYSCOMMAND, kAboutCommand, 0);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    HWND about = WaitForWindow(processId, "About Quillark GUI");
    ::Sleep(500);
    return about != nullptr ? 0 : 1;
}

// Closes the About box, builds SOURCE into ROM with the dialog and opens
// the Preview window of the book at its third page.
int PosePreview(const std::string& source, const std::string& rom)
{
    HWND dialog = FindMainDialog();
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    HWND about = ::FindWindowA("#32770", "About Quillark GUI");
    if (about != nullptr) {
        ::PostMessageA(about, WM_COMMAND, IDOK, 0);
        WaitUntilGone(about);
    }
    SetText(::GetDlgItem(dialog, kTextEdit), source);
    SetText(::GetDlgItem(dialog, kRomEdit), rom);
    Send(::GetDlgItem(dialog, kUnwrapCheck), BM_SETCHECK, BST_CHECKED);
    Press(::GetDlgItem(dialog, IDOK));
    HWND message = WaitForWindow(processId, "Success");
    if (message == nullptr)
        return 1;
    Press(::GetDlgItem(message, IDOK));
    WaitUntilGone(message);
    ::PostMessageA(dialog, WM_SYSCOMMAND, kPreviewCommand, 0);
    HWND preview = WaitForWindow(processId, "Preview: " + rom.substr(rom.find_last_of('\\') + 1));
    // A few pages in, past the title, where the text starts.
    for (int page = 0; page < 2 && preview != nullptr; ++page)
        ::PostMessageA(preview, WM_KEYDOWN, VK_NEXT, 1);
    ::Sleep(500);
    return preview != nullptr ? 0 : 1;
}

// Prints where the window with this caption is, as WIDTHxHEIGHT+X+Y.
int Where(const std::string& caption)
{
    RECT rect = {};
    if (!::GetWindowRect(::FindWindowA("#32770", caption.c_str()), &rect))
        return 1;
    std::printf("%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top);
    return 0;
}

int CloseAll()
{
    HWND about = ::FindWindowA("#32770", "About Quillark GUI");
    if (about != nullptr)
        ::PostMessageA(about, WM_COMMAND, IDOK, 0);
    HWND preview = ::GetWindow(FindMainDialog(), GW_ENABLEDPOPUP);
    if (preview != nullptr)
        ::PostMessageA(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
    ::Sleep(300);
    ::PostMessageA(FindMainDialog(), WM_COMMAND, IDCANCEL, 0);
    return 0;
}

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "pose-main" && argc >= 3)
        return PoseMain(argv[2]);
    if (mode == "pose-about")
        return PoseAbout();
    if (mode == "pose-preview" && argc >= 4)
        return PosePreview(argv[2], argv[3]);
    if (mode == "where" && argc >= 3)
        return Where(argv[2]);
    if (mode == "close")
        return CloseAll();
    if (mode == "test" && argc >= 5)
        return RunTests(argv[2], argv[3], argv[4], argc > 5 ? argv[5] : "");
    std::fprintf(stderr, "usage: gui_test_driver test GUI_EXE WORK_DIR LOCKED_DIR [CLI_EXE]\n"
                         "       gui_test_driver pose-main GUI_EXE | pose-about | pose-preview SOURCE ROM |\n"
                         "                       where CAPTION | close\n");
    return 2;
}
