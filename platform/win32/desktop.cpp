// Monitors (GetSystemMetrics), the speaker (Beep) and the Print Screen key
// (keybd_event).
#include "platform/desktop.h"

#include <windows.h>

int platform_monitor_count() { return GetSystemMetrics(SM_CMONITORS); }

void platform_beep(uint32_t frequency, uint32_t ms) { Beep(frequency, ms); }

void platform_press_print_screen(bool whole_screen) {
    if (whole_screen) {
        keybd_event(VK_SNAPSHOT, 1, 0, 0);
        return;
    }
    keybd_event(VK_MENU, 0, 0, 0);
    keybd_event(VK_SNAPSHOT, 0, 0, 0);
    keybd_event(VK_SNAPSHOT, 0, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 0, KEYEVENTF_KEYUP, 0);
}
