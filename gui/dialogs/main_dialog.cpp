#include "gui/dialogs/main_dialog.h"

#include <commdlg.h>

#include <vector>

#include "files/file_identity.h"
#include "files/wide_path.h"
#include "frontend/book_preview.h"
#include "frontend/build_messages.h"
#include "frontend/build_options.h"
#include "frontend/frontend_ops.h"
#include "frontend/output_guard.h"
#include "frontend/private_build.h"
#include "gui/dialogs/about_dialog.h"
#include "gui/dialogs/preview_dialog.h"
#include "gui/resources/resource.h"

namespace {

// Posted to itself once the dialog is up: the paths it was started with.
constexpr UINT WM_OPEN_WITH = WM_APP + 2;

bool IsFolder(const std::string& path)
{
    DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Pairs of label and pattern, each ended by a NUL; the literal's own NUL
// ends the list. The first pair, chosen when the dialog opens, shows every
// kind of book the build reads by its extension.
const char kTextFilter[] =
    "All Files (*.txt; *.htm; *.html; *.xhtml; *.epub)\0*.txt;*.htm;*.html;*.xhtml;*.epub\0"
    "Text Files (*.txt)\0*.txt\0"
    "HTML Files (*.htm; *.html; *.xhtml)\0*.htm;*.html;*.xhtml\0"
    "EPUB Books (*.epub)\0*.epub\0"
    "All Files (*.*)\0*.*\0";
const char kRomFilter[] = "GBA ROMs (*.gba; *.agb)\0*.gba;*.agb\0"
                          "All Files (*.*)\0*.*\0";

// The path buffer of both file dialogs. Paths are UTF-8, up to three bytes
// for each of the 32,767 UTF-16 units of the longest path Windows has, so
// no chosen path is ever too long for it.
constexpr DWORD kPathBufferSize = 3 * 32767 + 1;

// The parameters both file dialogs share. The record has its original size,
// without the fields added in Windows 2000: 76 bytes in a 32-bit program,
// 136 in this 64-bit one. Without OFN_NOCHANGEDIR the dialogs may move the
// working directory to the chosen file's folder; builds do not use it.
OPENFILENAMEA FileDialogParameters(HWND owner, const char* filter, std::vector<char>& fileName,
                                   const char* title, DWORD flags)
{
    fileName.assign(kPathBufferSize, '\0');
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName.data();
    ofn.nMaxFile = kPathBufferSize;
    ofn.lpstrTitle = title;
    ofn.Flags = flags;
    return ofn;
}

}  // namespace

MainDialog::MainDialog(CWnd* pParent) : CDialog(IDD_MAIN_DIALOG, pParent)
{
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDR_MAINFRAME), RT_GROUP_ICON);
    m_hIcon = ::LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    // The title bar and the taskbar show the icon's own small image, not
    // the large one shrunk.
    m_hSmallIcon = static_cast<HICON>(::LoadImageA(module, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON,
                                                   ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (m_hSmallIcon == nullptr)
        m_hSmallIcon = m_hIcon;
}

const AFX_MSGMAP* MainDialog::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        AfxMapSysCommand<&MainDialog::OnSysCommand>(),
        AfxMapPaint<&MainDialog::OnPaint>(),
        AfxMapQueryDragIcon<&MainDialog::OnQueryDragIcon>(),
        AfxMapClicked<&MainDialog::OnBrowseText>(IDC_BROWSE_TEXT),
        AfxMapClicked<&MainDialog::OnBrowseRom>(IDC_BROWSE_ROM),
        AfxMapMessage<&MainDialog::OnPathsDropped>(WM_PATHS_DROPPED),
        AfxMapDropFiles<&MainDialog::OnDropFiles>(),
        AfxMapMessage<&MainDialog::OnOpenWith>(WM_OPEN_WITH),
        AfxMapEnd(),
    };
    static const AFX_MSGMAP map = {&CDialog::GetThisMessageMap, entries};
    return &map;
}

void MainDialog::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_UNWRAP_CHECK, m_UnwrapCheck);
    DDX_Control(pDX, IDC_HTML_CHECK, m_HtmlCheck);
    DDX_Control(pDX, IDC_ROM_EDIT, m_RomEdit);
    DDX_Control(pDX, IDC_TEXT_EDIT, m_TextEdit);
}

BOOL MainDialog::OnInitDialog()
{
    CDialog::OnInitDialog();

    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu;
        strAboutMenu.LoadStringA(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenuA(MF_SEPARATOR);
            pSysMenu->AppendMenuA(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
        // Beside it, the preview of the last book, once there is one.
        CString strPreviewMenu;
        strPreviewMenu.LoadStringA(IDS_PREVIEW);
        if (!strPreviewMenu.IsEmpty())
            pSysMenu->AppendMenuA(MF_STRING | MF_GRAYED, IDM_PREVIEW, strPreviewMenu);
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hSmallIcon, FALSE);
    // A file dropped anywhere on the dialog, not only on a path box, is
    // taken as the source. The template keeps its extended style; the
    // system adds the drop target's at run time.
    ::DragAcceptFiles(m_hWnd, TRUE);
    if (!m_openWith.empty())
        ::PostMessageA(m_hWnd, WM_OPEN_WITH, 0, 0);
    return TRUE;
}

void MainDialog::OnOK()
{
    // The boxes are read whole: a path is never cut.
    std::string sourcePath = m_TextEdit.GetWindowTextA();
    std::string romPath = m_RomEdit.GetWindowTextA();
    UpdateData(TRUE);
    // The boxes as the command line's build options; an EPUB or XHTML
    // source is read as such whatever the HTML box says.
    BuildFlags flags =
        DialogBuildFlags(m_HtmlCheck.GetCheck() != 0, m_UnwrapCheck.GetCheck() != 0, sourcePath);

    // An output that is the source itself would replace the book's text:
    // refused before anything runs.
    if (IsSameFile(sourcePath.c_str(), romPath.c_str())) {
        DialogMessage refusal = DialogMessageForOutputIsSource(sourcePath, romPath);
        MessageBoxA(refusal.text.c_str(), refusal.caption.c_str(), MB_OK);
        return;
    }
    // A file that is not a book (a text dropped on the wrong box) is
    // replaced only when the user says so; a book is replaced as always.
    if (IsExistingNonBook(romPath) && MessageBoxA(ReplaceNonBookQuestion(romPath).c_str(), "Quillark GUI",
                                                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The build's temporary files go to its working directory, so it runs
    // in a private folder of its own: the program may have been started
    // from a folder the user cannot write to.
    PrivateBuild build = BuildInPrivateFolder(sourcePath, romPath, flags);
    if (!build.setupError && build.result == BuildOk)
        RememberBook(romPath);

    DialogMessage message = DialogMessageForBuild(build, sourcePath, romPath);
    MessageBoxA(message.text.c_str(), message.caption.c_str(), MB_OK);
    // CDialog::OnOK is not called: the dialog stays open for the next book.
}

void MainDialog::OnSysCommand(UINT nID, LPARAM)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        AboutDialog dlgAbout;
        dlgAbout.DoModal();
    } else if ((nID & 0xFFF0) == IDM_PREVIEW) {
        ShowPreview();
    } else {
        Default();
    }
}

void MainDialog::ShowPreview()
{
    // The entry is greyed until a build succeeded; the command may still
    // come from elsewhere.
    if (m_lastBook.empty())
        return;
    PagePreview pages;
    std::string why;
    if (!LoadBookPages(m_lastBook, pages, why)) {
        MessageBoxA(("Unable to show the preview.\n\n" + why).c_str(), "Error!", MB_OK);
        return;
    }
    PreviewDialog preview(pages, "Preview: " + FileNameOf(m_lastBook), this);
    preview.DoModal();
}

void MainDialog::RememberBook(const std::string& romPath)
{
    // Absolute, as a file dialog may move the working directory later.
    m_lastBook = AbsolutePath(romPath);
    if (CMenu* pSysMenu = GetSystemMenu(FALSE))
        pSysMenu->EnableMenuItem(IDM_PREVIEW, MF_BYCOMMAND | MF_ENABLED);
}

void MainDialog::OnPaint()
{
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessageA(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    int cxIcon = ::GetSystemMetrics(SM_CXICON);
    int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    int x = (rect.right - rect.left - cxIcon + 1) / 2;
    int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR MainDialog::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void MainDialog::OnBrowseText()
{
    std::vector<char> fileName;
    OPENFILENAMEA ofn =
        FileDialogParameters(m_hWnd, kTextFilter, fileName, "Select text file to create GBA e-Book",
                             OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    if (::GetOpenFileNameA(&ofn))
        UseSourcePath(fileName.data());
    else
        ReportFileDialogFailure();
}

void MainDialog::OnBrowseRom()
{
    // The dialog starts with an empty name, not with the text of box 1003,
    // and adds no extension to a typed name.
    std::vector<char> fileName;
    OPENFILENAMEA ofn = FileDialogParameters(m_hWnd, kRomFilter, fileName, "Save GBA e-Book ROM as?",
                                             OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT);
    if (::GetSaveFileNameA(&ofn))
        m_RomEdit.SetWindowTextA(fileName.data());
    else
        ReportFileDialogFailure();
}

LRESULT MainDialog::OnPathsDropped(WPARAM wParam, LPARAM lParam)
{
    UseDroppedPaths(static_cast<int>(wParam), *reinterpret_cast<const std::vector<std::string>*>(lParam));
    return 0;
}

void MainDialog::OnDropFiles(HDROP hDropInfo)
{
    UseDroppedPaths(IDC_TEXT_EDIT, DroppedPaths(hDropInfo));
}

LRESULT MainDialog::OnOpenWith(WPARAM, LPARAM)
{
    std::vector<std::string> paths;
    paths.swap(m_openWith);
    UseDroppedPaths(IDC_TEXT_EDIT, paths);
    return 0;
}

void MainDialog::UseDroppedPaths(int box, const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const std::string& path = paths.front();
    if (IsFolder(path)) {
        MessageBoxA(DroppedFolderText(path).c_str(), "Error!", MB_OK | MB_ICONERROR);
        return;
    }
    if (box == IDC_ROM_EDIT)
        m_RomEdit.SetWindowTextA(path.c_str());
    else
        UseSourcePath(path.c_str());
    if (paths.size() > 1)
        MessageBoxA(IgnoredDropsText(paths).c_str(), "Quillark GUI", MB_OK | MB_ICONINFORMATION);
}

void MainDialog::UseSourcePath(const char* path)
{
    m_TextEdit.SetWindowTextA(path);
    m_HtmlCheck.SetCheck(IsHtmlPath(path) ? 1 : 0);
    m_RomEdit.SetWindowTextA(DeriveRomPath(path).c_str());
}

void MainDialog::ReportFileDialogFailure()
{
    DWORD code = ::CommDlgExtendedError();
    if (code != 0)
        MessageBoxA(FormatFileDialogError(code).c_str(), "Error!", MB_OK);
}
