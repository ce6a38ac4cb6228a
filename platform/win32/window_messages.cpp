// The thread's message queue.
#include "platform/window_messages.h"

#include <windows.h>

void platform_pump_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // The quit message stays for the loop that owns it.
            PostQuitMessage(int(message.wParam));
            return;
        }
        // A failed read would fail again: the pump stops rather than spin.
        if (got == -1) return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
