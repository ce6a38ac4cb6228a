// There are no window messages here: the pump has nothing to do and a wait
// for a message is a plain sleep.
#include "platform/window_messages.h"

#include <chrono>
#include <thread>

void platform_pump_messages() {}

bool platform_wait_for_message(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return false;
}
