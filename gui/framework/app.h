// CWinApp: the application object, and the entry into the framework.
//
// A program defines exactly one global object of a class derived from
// CWinApp; its constructor registers it. WinMain (framework/entry.cpp)
// calls AfxWinMain, which calls InitInstance on that object.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CWnd;

class CWinApp {
public:
    // With no name the application is named after its executable file.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // --- meant to be overridden ---
    // Starts the application. This framework has no message loop of its
    // own: a dialog application runs its dialog here, and the application
    // ends when InitInstance returns, whatever it returns.
    virtual BOOL InitInstance();
    // The process's exit code.
    virtual int ExitInstance();

    // Dialogs and controls have had the three-dimensional look by
    // themselves since Windows 95; kept for programs that ask for it.
    BOOL Enable3dControls() { return TRUE; }

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    std::string m_strAppName;
    // The words of the command line after the program's name, split as the
    // system splits them (quotes group, backslashes escape quotes), in
    // UTF-8: what the shell passes for "Open with" or a file dropped on the
    // program's icon.
    std::vector<std::string> m_arguments;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// The module that holds the program's resources: the executable itself.
HINSTANCE AfxGetResourceHandle();
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
