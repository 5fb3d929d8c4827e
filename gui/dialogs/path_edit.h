// PathEdit: an edit box for a file path that takes a file dropped on it.
// It hands the dropped path to its dialog as WM_PATH_DROPPED; the dialog
// decides what a drop means for that box.
#pragma once

#include "gui/framework/afx.h"

// wParam: the box's control id; lParam: the dropped path, a const char*
// valid during the call.
constexpr UINT WM_PATH_DROPPED = WM_APP + 1;

class PathEdit : public CEdit {
protected:
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    void OnDropFiles(HDROP hDropInfo);
};
