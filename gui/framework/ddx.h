// Dialog data exchange: DoDataExchange gets a CDataExchange and calls DDX_
// functions, one per control or value.
#pragma once

#include <windows.h>

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;  // the dialog whose controls are exchanged
};

// Attaches rControl to the dialog's child window nIDC, the first time only.
// A missing child leaves rControl unattached; its wrappers then do nothing.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
