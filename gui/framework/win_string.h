// CString: an 8-bit string in the system's ANSI code page.
#pragma once

#include <windows.h>

#include <string>

class CString {
public:
    // Loads string resource nID from the module's resources; FALSE (and an
    // empty string) when there is none.
    BOOL LoadStringA(UINT nID);

    BOOL IsEmpty() const { return m_text.empty(); }
    operator LPCSTR() const { return m_text.c_str(); }

private:
    std::string m_text;
};
