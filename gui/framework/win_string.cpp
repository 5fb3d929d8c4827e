#include "gui/framework/win_string.h"

#include <vector>

#include "gui/framework/app.h"

BOOL CString::LoadStringA(UINT nID)
{
    // LoadStringA cuts a string to the buffer and gives no hint of its full
    // length, so grow the buffer until the text fits with room to spare.
    std::vector<char> buffer(256);
    for (;;) {
        int length =
            ::LoadStringA(AfxGetResourceHandle(), nID, buffer.data(), static_cast<int>(buffer.size()));
        if (length < static_cast<int>(buffer.size()) - 1) {
            m_text.assign(buffer.data(), length);
            return length > 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}
