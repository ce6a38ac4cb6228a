// The process-wide last-error cell (one thread, so a plain variable).
#include "platform/last_error.h"

#include "platform/platform_state.h"

namespace {
uint32_t& last_error_code = platform_state.last_error_code;
}

uint32_t get_last_error()
{
    return last_error_code;
}

void set_last_error(uint32_t code)
{
    last_error_code = code;
}
