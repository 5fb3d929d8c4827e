#include "gui/framework/app.h"

#include <shellapi.h>

#include "files/wide_path.h"

namespace {

CWinApp* theApp = nullptr;

// The executable's file name without folder and extension.
std::string ModuleBaseName(HINSTANCE hInstance)
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(hInstance, path, MAX_PATH);
    std::string name = path;
    std::string::size_type slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// The command line's words after the program's name, UTF-8. The wide form
// is the one the system keeps; the ANSI one may have lost characters.
std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(NarrowPath(words[i]));
    ::LocalFree(words);
    return arguments;
}

}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    if (lpszAppName != nullptr)
        m_strAppName = lpszAppName;
    theApp = this;
}

CWinApp::~CWinApp()
{
    if (theApp == this)
        theApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

CWinApp* AfxGetApp()
{
    return theApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    return theApp != nullptr && theApp->m_hInstance != nullptr ? theApp->m_hInstance
                                                               : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR)
{
    // One module holds all resources; there are no resource libraries.
    return AfxGetResourceHandle();
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    app->m_hInstance = hInstance;
    if (app->m_strAppName.empty())
        app->m_strAppName = ModuleBaseName(hInstance);
    app->m_arguments = CommandLineArguments();
    app->InitInstance();
    return app->ExitInstance();
}
