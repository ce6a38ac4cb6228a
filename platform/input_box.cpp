// There are no windows here: the input box is missing, and the caller asks
// on the console instead.
#ifndef _WIN32  // the Win32 layer is platform/win32/input_box.cpp
#include "platform/input_box.h"

bool platform_input_box_available() { return false; }
InputBoxAnswer platform_input_box(const platform_input_box_request&, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return InputBoxAnswer::failed;
}
#endif  // _WIN32
