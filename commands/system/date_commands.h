// The date and time commands: the current time in its forms (`now`,
// `timer`, `ticks`, `time`, `date`), conversions between day serials, epoch
// seconds and date texts, date and leap-year tests, the time zone (`is_dst`)
// and timing a script (`time` with a script).
#pragma once

#include <cstdint>

#include "interp/yarel_records.h"

// The millisecond tick that `timer`, `ticks` and the timing of `time` read
// (the platform's monotonic tick). Tests put a fake source in; null puts the
// platform's back. Setting it also starts the 64-bit value that `ticks`
// keeps between calls again at 0.
void yarelSetTickSource(uint32_t (*source)());

extern const yarelCommandSpec yarelDateCommands[];
