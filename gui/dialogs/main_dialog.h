// MainDialog: the program's window (template 102). The user names a source
// file and a ROM file, sets the two options and presses "Go!" to build.
// The paths and options live in the controls and are read when needed; the
// only path kept is the last book built, for the Preview entry.
#pragma once

#include <string>
#include <vector>

#include "gui/dialogs/path_edit.h"
#include "gui/framework/afx.h"

class MainDialog : public CDialog {
public:
    explicit MainDialog(CWnd* pParent = nullptr);
    ~MainDialog() override = default;

    // Paths the program was started with ("Open with", a book dropped on
    // its icon): once the dialog shows, they count as dropped on box 1000.
    void OpenWith(const std::vector<std::string>& paths) { m_openWith = paths; }

protected:
    const AFX_MSGMAP* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // "Go!": runs one build and stays open.
    void OnOK() override;

private:
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBrowseText();
    void OnBrowseRom();
    LRESULT OnPathsDropped(WPARAM wParam, LPARAM lParam);
    void OnDropFiles(HDROP hDropInfo);
    LRESULT OnOpenWith(WPARAM wParam, LPARAM lParam);

    // Files dropped on box `box` (1000 or 1003), or elsewhere on the dialog
    // (1000): the first counts, as if chosen in that box's file dialog; a
    // folder is refused, and the rest of several files are named ignored.
    void UseDroppedPaths(int box, const std::vector<std::string>& paths);

    // A source path the user chose or dropped: fills box 1000, guesses the
    // HTML option and proposes the ROM path.
    void UseSourcePath(const char* path);
    // After a file dialog returned zero: says nothing for a cancel, shows
    // the error code otherwise.
    void ReportFileDialogFailure();
    // The Preview window: the first page of the last book built.
    void ShowPreview();
    // After a successful build: the book the Preview entry shows.
    void RememberBook(const std::string& romPath);

    CButton m_UnwrapCheck;
    CButton m_HtmlCheck;
    PathEdit m_RomEdit;
    PathEdit m_TextEdit;
    HICON m_hIcon;  // the shared icon resource; never destroyed
    HICON m_hSmallIcon;  // its 16 x 16 image, shared too
    std::string m_lastBook;  // the last book built, absolute; empty before
    std::vector<std::string> m_openWith;  // the program's arguments, until used
};
