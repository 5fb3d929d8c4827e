// CMenu: a wrapper of a menu handle owned by the system, such as a window's
// system menu.
#pragma once

#include <windows.h>

class CMenu {
public:
    explicit CMenu(HMENU hMenu) : m_hMenu(hMenu) {}

    // The one wrapper object for hMenu, or null for a null handle. Wrappers
    // live until the process ends; a program has only a few menus.
    static CMenu* FromHandle(HMENU hMenu);

    BOOL AppendMenuA(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);

    HMENU m_hMenu;
};
