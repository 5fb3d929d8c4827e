/*
 * Turns a shell drop on the edit box into a list of UTF-8 paths and sends that list to the parent
 * window.
 */
#include "gui/dialogs/path_edit.h"

#include <shellapi.h>

#include "files/wide_path.h"

std::vector<std::string> DroppedPaths(HDROP hDropInfo)
{
    std::vector<std::string> paths;
    UINT count = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length returned excludes the terminator, so a path of 10 characters gets room for 11
        // and the resize drops the extra one.
        std::wstring path(::DragQueryFileW(hDropInfo, i, nullptr, 0) + 1, L'\0');
        path.resize(::DragQueryFileW(hDropInfo, i, &path[0], static_cast<UINT>(path.size())));
        if (!path.empty())
            paths.push_back(NarrowPath(path.c_str()));
    }
    ::DragFinish(hDropInfo);
    return paths;
}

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
    std::vector<std::string> paths = DroppedPaths(hDropInfo);
    // SendMessageA returns only after the parent has handled the message, so the pointer to this
    // local vector stays valid throughout.
    if (!paths.empty() && GetParent() != nullptr)
        GetParent()->SendMessageA(WM_PATHS_DROPPED, static_cast<WPARAM>(GetDlgCtrlID()),
                                  reinterpret_cast<LPARAM>(&paths));
}
