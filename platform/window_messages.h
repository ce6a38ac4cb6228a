// The thread's window messages: what a single-threaded program must pump
// so that its windows stay alive.
#pragma once

#include <cstdint>

// Dispatches every waiting message; a quit message is put back and ends
// the pump. Nothing to do where the system has no window messages.
void platform_pump_messages();
// Waits up to ms milliseconds for a new message to arrive; true when one
// did. Without window messages it sleeps for the time and answers false.
bool platform_wait_for_message(uint32_t ms);
