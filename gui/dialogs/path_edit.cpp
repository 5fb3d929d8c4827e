#include "gui/dialogs/path_edit.h"

#include <shellapi.h>

#include <string>

const AFX_MSGMAP* PathEdit::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        AfxMapDropFiles<&PathEdit::OnDropFiles>(),
        AfxMapEnd(),
    };
    static const AFX_MSGMAP map = {&CWnd::GetThisMessageMap, entries};
    return &map;
}

void PathEdit::OnDropFiles(HDROP hDropInfo)
{
    // Of several dropped files the first counts: a box holds one path.
    std::string path;
    if (::DragQueryFileA(hDropInfo, 0xFFFFFFFF, nullptr, 0) > 0) {
        UINT length = ::DragQueryFileA(hDropInfo, 0, nullptr, 0);
        path.resize(length + 1);
        length = ::DragQueryFileA(hDropInfo, 0, &path[0], length + 1);
        path.resize(length);
    }
    ::DragFinish(hDropInfo);
    if (!path.empty() && GetParent() != nullptr)
        GetParent()->SendMessageA(WM_PATH_DROPPED, static_cast<WPARAM>(GetDlgCtrlID()),
                                  reinterpret_cast<LPARAM>(path.c_str()));
}
