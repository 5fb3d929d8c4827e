// AboutDialog: the About box (template 100), opened from the system menu.
#pragma once

#include "gui/framework/afx.h"

class AboutDialog : public CDialog {
public:
    AboutDialog();
    ~AboutDialog() override = default;

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
};
