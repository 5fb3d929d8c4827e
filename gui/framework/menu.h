// CMenu: a wrapper of a menu handle owned by the system, such as a window's
// system menu.
#pragma once

#include <windows.h>

class CMenu {
public:
    explicit CMenu(HMENU hMenu) : m_hMenu(hMenu) { }

    // The one wrapper object for hMenu, or null for a null handle. Wrappers
    // live until the process ends; a program has only a few menus.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenuA(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    // nEnable: MF_BYCOMMAND or MF_BYPOSITION, with MF_ENABLED or MF_GRAYED.
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);

    HMENU m_hMenu;
};
