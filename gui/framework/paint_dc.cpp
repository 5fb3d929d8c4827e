/*
 * Pairs BeginPaint with EndPaint by object lifetime; m_hDC must be declared after m_hWnd and m_ps.
 */
#include "gui/framework/paint_dc.h"

#include "gui/framework/wnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps(), m_hWnd(pWnd->m_hWnd), m_hDC(::BeginPaint(m_hWnd, &m_ps))
{
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
}
