// Message maps: per-class tables that route window messages to member
// functions. Each entry carries a thunk that decodes wParam/lParam for one
// handler signature, so message parameters are unpacked in exactly one place.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <type_traits>

class CWnd;

// Decodes the message parameters, calls the handler and returns its result.
using AfxHandlerThunk = LRESULT (*)(CWnd* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // window message; 0 ends the table
    UINT nCode;  // WM_COMMAND only: notification code
    UINT nID;  // WM_COMMAND only: control or command id
    AfxHandlerThunk pfnThunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace afx_detail {

template <class Member> struct MemberClass;
template <class T, class R, class... Args> struct MemberClass<R (T::*)(Args...)> {
    using type = T;
};

template <auto Handler> auto* Self(CWnd* target)
{
    using T = typename MemberClass<decltype(Handler)>::type;
    static_assert(std::is_base_of_v<CWnd, T>, "handlers are members of window classes");
    return static_cast<T*>(target);
}

// void OnXxx()
template <auto Handler> LRESULT CallVoid(CWnd* target, WPARAM, LPARAM)
{
    (Self<Handler>(target)->*Handler)();
    return 0;
}

// BOOL OnInitDialog()
template <auto Handler> LRESULT CallBool(CWnd* target, WPARAM, LPARAM)
{
    return (Self<Handler>(target)->*Handler)();
}

// void OnSysCommand(UINT nID, LPARAM lParam)
template <auto Handler> LRESULT CallSysCommand(CWnd* target, WPARAM wParam, LPARAM lParam)
{
    (Self<Handler>(target)->*Handler)(static_cast<UINT>(wParam), lParam);
    return 0;
}

// HCURSOR OnQueryDragIcon()
template <auto Handler> LRESULT CallCursor(CWnd* target, WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>((Self<Handler>(target)->*Handler)());
}

// void OnDropFiles(HDROP hDropInfo)
template <auto Handler> LRESULT CallDropFiles(CWnd* target, WPARAM wParam, LPARAM)
{
    (Self<Handler>(target)->*Handler)(reinterpret_cast<HDROP>(wParam));
    return 0;
}

// LRESULT OnXxx(WPARAM wParam, LPARAM lParam): parameters as they came
template <auto Handler> LRESULT CallRaw(CWnd* target, WPARAM wParam, LPARAM lParam)
{
    return (Self<Handler>(target)->*Handler)(wParam, lParam);
}

}  // namespace afx_detail

// Entry makers, one per message kind. Use them in a class's entry table and
// end the table with AfxMapEnd().
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapInitDialog()
{
    return {WM_INITDIALOG, 0, 0, &afx_detail::CallBool<Handler>};
}
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapSysCommand()
{
    return {WM_SYSCOMMAND, 0, 0, &afx_detail::CallSysCommand<Handler>};
}
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapPaint()
{
    return {WM_PAINT, 0, 0, &afx_detail::CallVoid<Handler>};
}
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapQueryDragIcon()
{
    return {WM_QUERYDRAGICON, 0, 0, &afx_detail::CallCursor<Handler>};
}
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapDropFiles()
{
    return {WM_DROPFILES, 0, 0, &afx_detail::CallDropFiles<Handler>};
}
// WM_COMMAND with BN_CLICKED from button nID; also a menu or accelerator
// command, and Enter/Esc in a dialog (IDOK, IDCANCEL), which share code 0.
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapClicked(UINT nID)
{
    return {WM_COMMAND, BN_CLICKED, nID, &afx_detail::CallVoid<Handler>};
}
template <auto Handler> constexpr AFX_MSGMAP_ENTRY AfxMapMessage(UINT nMessage)
{
    return {nMessage, 0, 0, &afx_detail::CallRaw<Handler>};
}
constexpr AFX_MSGMAP_ENTRY AfxMapEnd()
{
    return {0, 0, 0, nullptr};
}
