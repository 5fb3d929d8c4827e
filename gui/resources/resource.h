// Resource ids of Quillark GUI, shared by the resource script and the code.
#pragma once

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDD_PREVIEW 103
#define IDS_PREVIEW 103
#define IDR_MAINFRAME 128

#define IDC_TEXT_EDIT 1000
#define IDC_UNWRAP_CHECK 1001
#define IDC_BROWSE_TEXT 1002
#define IDC_ROM_EDIT 1003
#define IDC_BROWSE_ROM 1004
#define IDC_HTML_CHECK 1005

// System-menu command of the About entry. System commands the program adds
// must have the low four bits clear and lie below 0xF000.
#define IDM_ABOUTBOX 0x0010
#define IDM_PREVIEW 0x0020

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
