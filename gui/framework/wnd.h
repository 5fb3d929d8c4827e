// CWnd: a C++ object attached to one window. Attaching subclasses the
// window, so its messages reach the object's message map first; anything the
// map does not handle goes on to the window's own procedure.
#pragma once

#include <windows.h>

#include <string>

#include "gui/framework/message_map.h"

class CDataExchange;
class CMenu;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // --- wrappers of the window functions ---
    int GetWindowTextA(LPSTR lpszStringBuf, int nMaxCount) const;
    // The whole text, however long (UTF-8 under the programs' manifest).
    std::string GetWindowTextA() const;
    void SetWindowTextA(LPCSTR lpszString);
    int MessageBoxA(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);
    LRESULT SendMessageA(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL IsIconic() const;
    void GetClientRect(LPRECT lpRect) const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    CMenu* GetSystemMenu(BOOL bRevert) const;
    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    // Moves the window to the middle of its owner, or of the work area of
    // the screen it is on when it has no visible owner, keeping it on that
    // screen.
    void CenterWindow();

    // Runs DoDataExchange: bSaveAndValidate TRUE moves control values into
    // members, FALSE the other way. Bindings alone change nothing either way.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Default processing of the message now being handled.
    LRESULT Default();

    // --- attaching ---
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();
    // The object attached to hWnd, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);

protected:
    // --- meant to be overridden ---
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual const AFX_MSGMAP* GetMessageMap() const;
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // --- not meant to be overridden ---
    static const AFX_MSGMAP* GetThisMessageMap();
    // Runs the handler for the message, if the map chain has one.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    static LRESULT CALLBACK StaticWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before attaching
    CurrentMessage m_current = {};  // for Default()
};
