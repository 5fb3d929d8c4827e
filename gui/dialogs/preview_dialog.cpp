#include "gui/dialogs/preview_dialog.h"

#include "gui/resources/resource.h"

namespace {

int RowBytes(int width)
{
    return (width * 3 + 3) / 4 * 4;
}

}  // namespace

PreviewDialog::PreviewDialog(const Picture& picture, const std::string& caption, CWnd* pParent)
    : CDialog(IDD_PREVIEW, pParent), m_picture(picture), m_caption(caption)
{
    // DIBs keep blue first.
    int rowBytes = RowBytes(picture.width);
    m_bgr.assign(static_cast<std::size_t>(rowBytes) * picture.height, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* rgb = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
            unsigned char* bgr = &m_bgr[static_cast<std::size_t>(y) * rowBytes + x * 3];
            bgr[0] = rgb[2];
            bgr[1] = rgb[1];
            bgr[2] = rgb[0];
        }
}

const AFX_MSGMAP* PreviewDialog::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        AfxMapPaint<&PreviewDialog::OnPaint>(),
        AfxMapEnd(),
    };
    static const AFX_MSGMAP map = {&CDialog::GetThisMessageMap, entries};
    return &map;
}

BOOL PreviewDialog::OnInitDialog()
{
    SetWindowTextA(m_caption.c_str());
    // The client area takes the picture exactly; then the base centres the
    // window on the main dialog.
    RECT frame = {0, 0, m_picture.width, m_picture.height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return CDialog::OnInitDialog();
}

void PreviewDialog::OnPaint()
{
    CPaintDC dc(this);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m_picture.width;
    info.bmiHeader.biHeight = -m_picture.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(dc.GetSafeHdc(), 0, 0, m_picture.width, m_picture.height, 0, 0, 0, m_picture.height,
                        m_bgr.data(), &info, DIB_RGB_COLORS);
}
