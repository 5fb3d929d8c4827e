// PathEdit: an edit box for a file path that takes files dropped on it.
// It hands the dropped paths to its dialog as WM_PATHS_DROPPED; the dialog
// decides what a drop means for that box.
#pragma once

#include <string>
#include <vector>

#include "gui/framework/afx.h"

// wParam: the box's control id; lParam: the dropped paths, a
// const std::vector<std::string>* valid during the call.
constexpr UINT WM_PATHS_DROPPED = WM_APP + 1;

// The paths of a drop, in UTF-8 and in the order the shell gives them; the
// drop is finished (its memory freed) afterwards.
std::vector<std::string> DroppedPaths(HDROP hDropInfo);

class PathEdit : public CEdit {
protected:
    const AFX_MSGMAP* GetMessageMap() const override;

private:
    void OnDropFiles(HDROP hDropInfo);
};
