/*
 * Shows the box from its template alone: the message map adds no entries and falls back to
 * CDialog's.
 */
#include "gui/dialogs/about_dialog.h"

#include "gui/resources/resource.h"

AboutDialog::AboutDialog() : CDialog(IDD_ABOUTBOX)
{
}

const AFX_MSGMAP* AboutDialog::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {AfxMapEnd()};
    static const AFX_MSGMAP map = {&CDialog::GetThisMessageMap, entries};
    return &map;
}

void AboutDialog::DoDataExchange(CDataExchange*)
{
}
