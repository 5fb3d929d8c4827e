// GuiApp: the application object of Quillark GUI. It shows the main dialog
// once; the program ends when the dialog closes.
#pragma once

#include "gui/framework/afx.h"

class GuiApp : public CWinApp {
public:
    GuiApp() = default;
    ~GuiApp() override = default;

    // Runs the main dialog and returns FALSE, which ends the application.
    BOOL InitInstance() override;
};
