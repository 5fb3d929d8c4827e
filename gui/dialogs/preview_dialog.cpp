/*
 * Draws book pages as a bitmap and turns them in answer to keys. ShowAt is the centre: it stores
 * the position, gets the picture at the current scale, converts it to BGR and updates the status
 * text. Key presses that move call it with a new position, while a DPI change sets the scale first
 * and repeats the current position. FitWindow sizes the window from the picture ShowAt left, so it
 * has to run after it. OnPaint only copies the stored bytes to the screen.
 */
#include "gui/dialogs/preview_dialog.h"

#include "frontend/book_preview.h"
#include "gui/resources/resource.h"

namespace {

int RowBytes(int width)
{
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 18 / 4
    // * 4 = 16.
    return (width * 3 + 3) / 4 * 4;
}

// The keyboard's stand-ins for the console's keys.
bool ReaderKeyFor(WPARAM key, bool shift, ReaderKey& move)
{
    // WM_KEYDOWN carries virtual key codes, so 'A' matches that key with or without Shift.
    switch (key) {
    case 'A':
    case VK_SPACE:
    case VK_NEXT:
    case VK_RIGHT:
        move = ReaderKey::kA;
        return true;
    case 'B':
    case VK_PRIOR:
    case VK_LEFT:
        move = ReaderKey::kB;
        return true;
    case VK_DOWN:
        move = ReaderKey::kDown;
        return true;
    case VK_UP:
        move = ReaderKey::kUp;
        return true;
    case VK_TAB:
        move = shift ? ReaderKey::kStart : ReaderKey::kSelect;
        return true;
    default:
        return false;
    }
}

// Below the page number.
constexpr char kKeys[] = "Next page: A, Space, Page Down, Right. Back: B, Page Up, Left.\n"
                         "A line: Down, Up. First, last page: Home, End.\n"
                         "Next, previous chapter (Select, Start): Tab, Shift+Tab.";
// One line for the page status and three for kKeys; a change to that text has to be matched here,
// since FitWindow reserves the height from this count.
constexpr int kStatusLines = 4;
constexpr int kMargin = 2;  // around the status line, in console pixels

// The window's DPI: its monitor's where the system tells it per window
// (Windows 10 and later), else the screen's.
unsigned WindowDpi(HWND window)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up at run time, once, because a direct import would keep the program from starting on
    // systems whose user32.dll lacks the function.
    static auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr)
        if (UINT dpi = getDpiForWindow(window))
            return dpi;
    HDC screen = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

}  // namespace

// The pages are held by reference, so they must outlive the dialog; the caption is copied.
PreviewDialog::PreviewDialog(const PagePreview& pages, const std::string& caption, CWnd* pParent)
    : CDialog(IDD_PREVIEW, pParent), m_pages(pages), m_caption(caption)
{
}

const AFX_MSGMAP* PreviewDialog::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        AfxMapPaint<&PreviewDialog::OnPaint>(),
        AfxMapMessage<&PreviewDialog::OnGetDlgCode>(WM_GETDLGCODE),
        AfxMapMessage<&PreviewDialog::OnKeyDown>(WM_KEYDOWN),
        AfxMapMessage<&PreviewDialog::OnDpiChanged>(WM_DPICHANGED),
        AfxMapEnd(),
    };
    // Chaining to CDialog's map keeps its handling of WM_INITDIALOG, IDOK and IDCANCEL.
    static const AFX_MSGMAP map = {&CDialog::GetThisMessageMap, entries};
    return &map;
}

BOOL PreviewDialog::OnInitDialog()
{
    SetWindowTextA(m_caption.c_str());
    m_scale = PreviewScaleForDpi(WindowDpi(m_hWnd));
    // Created with no size, because FitWindow can place it only once the picture's size is known.
    m_status = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                 m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    ::SendMessageA(m_status, WM_SETFONT, static_cast<WPARAM>(SendMessageA(WM_GETFONT)), FALSE);
    ShowAt(0);
    FitWindow();
    // Then the base centres the window on the main dialog.
    return CDialog::OnInitDialog();
}

LRESULT PreviewDialog::OnGetDlgCode(WPARAM, LPARAM)
{
    // The window has no controls: every key is its own, Tab and the arrows
    // included, which the dialog manager would otherwise take.
    return DLGC_WANTALLKEYS;
}

LRESULT PreviewDialog::OnKeyDown(WPARAM wParam, LPARAM)
{
    // Set only when ReaderKeyFor returns true, so it must not be read for other keys.
    ReaderKey move;
    if (wParam == VK_ESCAPE)
        OnCancel();
    else if (wParam == VK_HOME)
        ShowAt(0);
    else if (wParam == VK_END)
        ShowAt(LastPageStart(m_pages));
    else if (ReaderKeyFor(wParam, ::GetKeyState(VK_SHIFT) < 0, move))
        ShowAt(m_pages.Move(m_position, move));
    return 0;
}

LRESULT PreviewDialog::OnDpiChanged(WPARAM wParam, LPARAM)
{
    // Moved to a monitor of another DPI: the page keeps whole pixels there.
    m_scale = PreviewScaleForDpi(LOWORD(wParam));
    // Redraws the same page at the new scale, which gives FitWindow the new picture size.
    ShowAt(m_position);
    FitWindow();
    return 0;
}

void PreviewDialog::ShowAt(std::size_t position)
{
    m_position = position;
    m_picture = PagePicture(m_pages, position, m_scale);
    // DIBs keep blue first.
    int rowBytes = RowBytes(m_picture.width);
    // Refilling with zeros also clears the padding bytes at the end of each row, which the loops
    // never write.
    m_bgr.assign(static_cast<std::size_t>(rowBytes) * m_picture.height, 0);
    for (int y = 0; y < m_picture.height; ++y)
        for (int x = 0; x < m_picture.width; ++x) {
            // The source rows are packed, the DIB rows padded: at width 5, pixel x = 2, y = 1 is
            // read from (5 + 2) * 3 = 21 and written to 16 + 6 = 22.
            const unsigned char* rgb =
                &m_picture.rgb[(static_cast<std::size_t>(y) * m_picture.width + x) * 3];
            unsigned char* bgr = &m_bgr[static_cast<std::size_t>(y) * rowBytes + x * 3];
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        }
    ::SetWindowTextA(m_status, (PageStatusText(m_pages, m_position) + "\n" + kKeys).c_str());
    // Only the page area is repainted, and without erasing, as OnPaint covers all of it; this
    // avoids flicker when pages turn.
    RECT page = {0, 0, m_picture.width, m_picture.height};
    ::InvalidateRect(m_hWnd, &page, FALSE);
}

void PreviewDialog::FitWindow()
{
    // The status line in the dialog's font, which the system scales for
    // the monitor.
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(WM_GETFONT)));
    TEXTMETRICA metrics = {};
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // Falls back to 13 pixels if the metrics could not be read, so the status text still gets some
    // height.
    int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
    int margin = kMargin * m_scale;
    int statusHeight = lineHeight * kStatusLines;
    ::SetWindowPos(m_status, nullptr, margin, m_picture.height + margin, m_picture.width - 2 * margin,
                   statusHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // With a picture 288 high, scale 2 and 13-pixel lines, the client height is 288 + 2 * 4 + 52 =
    // 348; AdjustWindowRectEx then adds the frame and caption.
    RECT frame = {0, 0, m_picture.width, m_picture.height + 2 * margin + statusHeight};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PreviewDialog::OnPaint()
{
    CPaintDC dc(this);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_picture.width;
    info.bmiHeader.biHeight = -m_picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At 24 bits GDI works out the row length from the width with the same four-byte rounding as
    // RowBytes, so the two must agree.
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc.GetSafeHdc(), 0, 0, m_picture.width, m_picture.height, 0, 0, 0, m_picture.height,
                        m_bgr.data(), &info, DIB_RGB_COLORS);
}
