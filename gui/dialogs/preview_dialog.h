// PreviewDialog: a small window (template 103) that shows a picture, the
// first page of the last book built. It sizes itself to the picture and
// closes by Esc or its Close command.
#pragma once

#include <string>
#include <vector>

#include "gui/framework/afx.h"
#include "preview/picture.h"

class PreviewDialog : public CDialog {
public:
    PreviewDialog(const Picture& picture, const std::string& caption, CWnd* pParent);
    ~PreviewDialog() override = default;

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    BOOL OnInitDialog() override;

private:
    void OnPaint();

    const Picture& m_picture;
    std::string m_caption;
    std::vector<unsigned char> m_bgr;  // the picture as a top-down DIB: BGR, rows of 4n bytes
};
