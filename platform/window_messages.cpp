// There are no window messages here: the pump has nothing to do.
#ifndef _WIN32  // the Win32 layer is platform/win32/window_messages.cpp
#include "platform/window_messages.h"

void platform_pump_messages() {}
#endif  // _WIN32
