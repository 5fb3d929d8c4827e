/*
 * Subclasses a dialog's child window; repeat UpdateData calls find it already attached.
 */
#include "gui/framework/ddx.h"

#include "gui/framework/wnd.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd != nullptr)
        return;
    rControl.SubclassWindow(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, nIDC));
}
