// The standard controls a dialog binds to: edit boxes and buttons.
#pragma once

#include "gui/framework/wnd.h"

class CEdit : public CWnd { };

class CButton : public CWnd {
public:
    // Check box state: 0 unchecked, 1 checked (2 indeterminate).
    int GetCheck() { return static_cast<int>(SendMessageA(BM_GETCHECK)); }
    void SetCheck(int nCheck) { SendMessageA(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
};
