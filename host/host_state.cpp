// The one record of the host program's state.
#include "host/host_state.h"

#include <cstring>

HostState hostState;

void host_reset_state() { std::memset(&hostState.interp, 0, sizeof hostState.interp); }
