#include "gui/gui_app.h"

#include "gui/dialogs/main_dialog.h"

// The one application object, registered with the framework by its
// constructor during static initialisation.
GuiApp theApp;

BOOL GuiApp::InitInstance()
{
    Enable3dControls();

    MainDialog dlg;
    // "Open with" and a book dropped on the program's icon start it with
    // the book's path.
    dlg.OpenWith(m_arguments);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog is closed (its window destroyed) and leaves with this scope.
    m_pMainWnd = nullptr;
    return FALSE;
}
