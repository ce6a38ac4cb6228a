// The thread's window messages: what a single-threaded program must pump
// so that its windows stay alive.
#pragma once

// Dispatches every waiting message; a quit message is put back and ends
// the pump. Nothing to do where the system has no window messages.
void platform_pump_messages();
