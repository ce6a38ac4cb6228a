// The text-entry window "InputBox": a prompt, an edit field and the buttons
// Ok and Cancel, served by a message loop of its own while it is open.
#include "platform/input_box.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/library.h"

namespace {

// Builds the box's window and controls, pumps messages until that window is destroyed and hands
// the typed text back. platform_input_box fills the single record box, and the window procedures
// read and change it, since no pointer is attached to the window. accept and cancel note the
// outcome and destroy the window; its WM_DESTROY puts the controls' own procedures back and sets
// done, which ends the loop. The answer is copied out only after that, and then the record is
// reset.
constexpr int EDIT_ID = 1001, OK_ID = 1002, CANCEL_ID = 1003;
// Characters of the answer without the closing zero; accept cuts a longer entry to the first 256.
constexpr int RESULT_MAX = 256;
const char CLASS_NAME[] = "InputBox";
const char SOURCE_NAME[] = "input_box.cpp";

// The open box: its controls, their own window procedures (the controls
// are subclassed for their keys), and what it ended with. One box at a
// time; every call starts from a fresh record.
struct InputBoxState {
    HWND window = nullptr;
    HWND edit = nullptr, ok = nullptr, cancel = nullptr;
    // What the controls used before subclassing: control_proc passes messages on to these. They
    // stay null until subclass_controls has run, and restore_controls skips null ones.
    WNDPROC edit_proc = nullptr, ok_proc = nullptr, cancel_proc = nullptr;
    // Starts false, so a window destroyed without accept counts as cancelled.
    bool accepted = false;
    // Set in WM_DESTROY; the message loop also uses it to tell the box's own quit message from a
    // foreign one.
    bool done = false;
    char text[RESULT_MAX + 1] = "";
};
InputBoxState box;

// The text has to be read before DestroyWindow, because the edit control goes with its parent.
// DestroyWindow sends WM_DESTROY before it returns, so done is already set when this comes back.
void accept() {
    GetWindowTextA(box.edit, box.text, RESULT_MAX + 1);
    box.text[RESULT_MAX] = 0;
    box.accepted = true;
    DestroyWindow(box.window);
}

void cancel() {
    box.accepted = false;
    DestroyWindow(box.window);
}

// Takes any handle other than the edit field and Ok as Cancel, which is enough because only these
// three controls get control_proc.
WNDPROC own_proc(HWND control) {
    if (control == box.edit) return box.edit_proc;
    if (control == box.ok) return box.ok_proc;
    return box.cancel_proc;
}

// The keys of the three controls: Tab moves on (edit, Ok, Cancel, edit),
// Enter accepts (on Cancel it cancels), Escape cancels, Alt+O accepts and
// Alt+C cancels.
LRESULT CALLBACK control_proc(HWND control, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC next = own_proc(control);
    if (message == WM_KEYDOWN) {
        switch (wparam) {
        case VK_TAB:
            // The message loop does not call IsDialogMessage, so WS_TABSTOP alone would not move
            // the focus.
            SetFocus(control == box.edit ? box.ok : control == box.ok ? box.cancel : box.edit);
            return 0;
        case VK_RETURN:
            if (control == box.cancel) cancel();
            else accept();
            return 0;
        case VK_ESCAPE:
            cancel();
            return 0;
        default:
            break;
        }
    } else if (message == WM_CHAR && (wparam == '\t' || wparam == '\r' || wparam == 27)) {
        return 0;  // handled on the key-down; no beep from the edit control
    } else if (message == WM_SYSKEYDOWN || message == WM_SYSCHAR) {
        const WPARAM key = wparam >= 'a' && wparam <= 'z' ? wparam - 32 : wparam;
        if (key == 'O') {
            // Acts on the key-down only; the WM_SYSCHAR of the same press is swallowed, so one
            // press cannot act twice.
            if (message == WM_SYSKEYDOWN) accept();
            return 0;
        }
        if (key == 'C') {
            if (message == WM_SYSKEYDOWN) cancel();
            return 0;
        }
    }
    // What is not consumed above goes to the control's own procedure, which keeps typing, painting
    // and clicking working.
    return CallWindowProcA(next, control, message, wparam, lparam);
}

// SetWindowLongPtrA returns the procedure it replaces, which is what gets saved. This runs before
// the message loop starts, so the saved pointers are in place when control_proc gets its first
// key.
void subclass_controls() {
    auto swap = [](HWND control) {
        return reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control_proc)));
    };
    box.edit_proc = swap(box.edit);
    box.ok_proc = swap(box.ok);
    box.cancel_proc = swap(box.cancel);
}

// Called from the parent's WM_DESTROY, when the child windows still exist, so their own last
// messages go straight to the original procedures. When creation failed halfway nothing was
// subclassed, and the null test skips the controls.
void restore_controls() {
    auto put_back = [](HWND control, WNDPROC proc) {
        if (control && proc) SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    };
    put_back(box.edit, box.edit_proc);
    put_back(box.ok, box.ok_proc);
    put_back(box.cancel, box.cancel_proc);
}

LRESULT CALLBACK box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        // The low word is the control's id. Notifications of the edit field arrive here too, with
        // 1001, and fall through to the default handling.
        if (LOWORD(wparam) == OK_ID || LOWORD(wparam) == IDOK) {
            accept();
            return 0;
        }
        if (LOWORD(wparam) == CANCEL_ID || LOWORD(wparam) == IDCANCEL) {
            cancel();
            return 0;
        }
        break;
    case WM_CLOSE:
        // Closing by the title bar gives the same answer as the Cancel button.
        cancel();
        return 0;
    case WM_DESTROY:
        restore_controls();
        box.done = true;
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

bool platform_input_box_available() { return true; }

InputBoxAnswer platform_input_box(const platform_input_box_request& request, char* out, size_t outsize) {
    // Emptied first, so a failed or cancelled box leaves an empty string.
    if (out && outsize) out[0] = 0;
    box = InputBoxState();
    HINSTANCE instance = GetModuleHandleA(nullptr);

    // A background of -1 asks for the system's button face colour; other values are used as a
    // COLORREF.
    HBRUSH brush = request.background == -1 ? nullptr : CreateSolidBrush(COLORREF(request.background));
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = box_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour is given to a window class as its index plus one. This is also the fallback
    // when CreateSolidBrush returns null.
    wc.hbrBackground = brush ? brush : reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = CLASS_NAME;
    if (!RegisterClassExA(&wc)) {
        std::printf("%s@%i: RegisterClassEx failed\n", SOURCE_NAME, __LINE__);
        std::fflush(stdout);
        if (brush) DeleteObject(brush);
        return InputBoxAnswer::failed;
    }

    const int desktop_width = GetSystemMetrics(SM_CXSCREEN), desktop_height = GetSystemMetrics(SM_CYSCREEN);
    // Below 2 means "choose": 30 percent of the screen, 576 on a width of 1920. From 2 to 249 the
    // width is raised to 250; the height follows the same pattern with 130 and 120.
    int width = request.width < 2 ? int(desktop_width * 0.3) : request.width < 250 ? 250 : request.width;
    int height = request.height < 2 ? 130 : request.height < 120 ? 120 : request.height;
    int x = request.x, y = request.y;
    // One negative coordinate centres both axes: a 576 by 130 box on a 1920 by 1080 screen lands
    // at 672, 475.
    if (x < 0 || y < 0) {
        x = (desktop_width - width) / 2;
        y = (desktop_height - height) / 2;
    }
    HWND owner = static_cast<HWND>(request.owner);
    // Created without WS_VISIBLE, so the window stays hidden until its controls are built and
    // subclassed.
    box.window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, CLASS_NAME, request.title ? request.title : "",
                                 WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, owner, nullptr, instance,
                                 nullptr);
    if (box.window) {
        const DWORD child = WS_CHILD | WS_VISIBLE;
        CreateWindowExA(0, "STATIC", request.prompt ? request.prompt : "", child, 5, 5, width - 10, 24, box.window,
                        nullptr, instance, nullptr);
        // For a child window the menu argument carries the control's id, which comes back in
        // WM_COMMAND.
        box.edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", request.default_text ? request.default_text : "",
                                   child | WS_TABSTOP | ES_AUTOHSCROLL | (request.password ? ES_PASSWORD : 0), 5, 29,
                                   width - 20, 24, box.window, reinterpret_cast<HMENU>(INT_PTR(EDIT_ID)), instance,
                                   nullptr);
        // With a width of 576, Ok covers 183 to 258 and Cancel 313 to 388.
        box.ok = CreateWindowExA(0, "BUTTON", "&Ok", child | WS_TABSTOP | BS_DEFPUSHBUTTON, width / 2 - 105,
                                 height - 60, 75, 24, box.window, reinterpret_cast<HMENU>(INT_PTR(OK_ID)), instance,
                                 nullptr);
        box.cancel = CreateWindowExA(0, "BUTTON", "&Cancel", child | WS_TABSTOP, width / 2 + 25, height - 60, 75, 24,
                                     box.window, reinterpret_cast<HMENU>(INT_PTR(CANCEL_ID)), instance, nullptr);
    }
    // Without a window the controls were not tried and are still null, so one test covers each
    // failure.
    if (!box.window || !box.edit || !box.ok || !box.cancel) {
        std::printf("%s@%i: CreateWindowEx failed 0x%x err:%li\n", SOURCE_NAME, __LINE__,
                    unsigned(reinterpret_cast<UINT_PTR>(box.window)), long(GetLastError()));
        std::fflush(stdout);
        if (box.window) DestroyWindow(box.window);
        UnregisterClassA(CLASS_NAME, instance);
        if (brush) DeleteObject(brush);
        box = InputBoxState();
        return InputBoxAnswer::failed;
    }
    if (request.password) SendMessageA(box.edit, EM_SETPASSWORDCHAR, '*', 0);
    if (HANDLE icon = LoadImageA(instance, MAKEINTRESOURCEA(101), IMAGE_ICON, 16, 16, 0))
        SendMessageA(box.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    subclass_controls();
    ShowWindow(box.window, SW_SHOW);
    UpdateWindow(box.window);
    SetFocus(box.edit);

    MSG message;
    bool outside_quit = false;  // a quit message of another loop ended this one
    int quit_code = 0;
    while (!box.done && !outside_quit) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // With done still false the quit message cannot come from this box's WM_DESTROY;
                // its code is kept to be posted again below.
                if (!box.done) {
                    outside_quit = true;
                    quit_code = int(message.wParam);
                }
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Gives up the processor between polls; without it the loop would spin while the box is
        // idle.
        if (!box.done && !outside_quit) Sleep(5);
    }
    // After an outside quit the window is still open; destroying it here also restores the
    // controls.
    if (!box.done) cancel();
    // The quit message that the box's end posted is its own; another one
    // goes back to the loop it was meant for.
    while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // Must follow the draining loop, which would otherwise remove this message too.
    if (outside_quit) PostQuitMessage(quit_code);
    if (owner) SetFocus(owner);
    UnregisterClassA(CLASS_NAME, instance);
    if (brush) DeleteObject(brush);
    const bool accepted = box.accepted;
    // Has to come before the reset below, which clears box.text. An answer too long for out is cut
    // to outsize - 1 characters.
    if (accepted) win32_copy_text(box.text, out, outsize);
    box = InputBoxState();
    return accepted ? InputBoxAnswer::accepted : InputBoxAnswer::cancelled;
}
