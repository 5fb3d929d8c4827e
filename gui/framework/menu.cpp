/*
 * Forwards menu calls to the Win32 functions of the same name and keeps one process-wide table of
 * wrappers.
 */
#include "gui/framework/menu.h"

#include <map>
#include <memory>

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr)
        return nullptr;
    static std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
    // operator[] adds an empty entry for a new handle, which the test below fills.
    std::unique_ptr<CMenu>& wrapper = wrappers[hMenu];
    if (!wrapper)
        wrapper = std::make_unique<CMenu>(hMenu);
    return wrapper.get();
}

BOOL CMenu::AppendMenuA(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}
