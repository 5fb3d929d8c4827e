// PreviewDialog: a small window (template 103) that shows the pages of the
// last book built as the console draws them, and turns them with the
// console's moves on the keyboard. It sizes itself to the page, in whole
// pixels for the monitor's DPI, with a status line below it that gives the
// page number and the keys; it closes by Esc or its Close command.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gui/framework/afx.h"
#include "preview/page_preview.h"
#include "preview/picture.h"

class PreviewDialog : public CDialog {
public:
    PreviewDialog(const PagePreview& pages, const std::string& caption, CWnd* pParent);
    ~PreviewDialog() override = default;

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    BOOL OnInitDialog() override;

private:
    void OnPaint();
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);

    // Draws the page whose top line is at `position`.
    void ShowAt(std::size_t position);
    // The client area takes the page and the status line below it exactly.
    void FitWindow();

    const PagePreview& m_pages;
    std::string m_caption;
    std::size_t m_position = 0;
    int m_scale = 2;
    HWND m_status = nullptr;  // the status line: page number and keys
    Picture m_picture;
    std::vector<unsigned char> m_bgr;  // the picture as a top-down DIB: BGR, rows of 4n bytes
};
