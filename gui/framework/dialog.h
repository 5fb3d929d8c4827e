// CDialog: a dialog box from a resource template, run modally.
//
// DoModal creates the window from the template with the system's dialog
// box function. On WM_INITDIALOG the object attaches itself to the window
// (subclassing it), so from then on every message passes the message map
// first and falls through to the system's dialog procedure otherwise.
#pragma once

#include "gui/framework/wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog until EndDialog and returns the value passed to it, or
    // -1 when the window cannot be created. Without a parent the dialog is
    // owned by the application's main window, if that is open.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

protected:
    // --- meant to be overridden ---
    // Attaches the bound controls (DoDataExchange in the load direction)
    // and centres the dialog on its owner, or on the screen without one.
    // TRUE: the system gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    // "OK" and Enter: saves the data and ends the dialog with IDOK.
    virtual void OnOK();
    // "Cancel", Esc and the Close command: ends the dialog with IDCANCEL.
    virtual void OnCancel();

    const AFX_MSGMAP* GetMessageMap() const override;
    static const AFX_MSGMAP* GetThisMessageMap();

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
