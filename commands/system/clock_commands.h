// The clock command: the process clock, the current time in seconds and
// milliseconds, epoch seconds formatted with strftime and three codes of our
// own, date texts read back into seconds, and seconds split into days,
// hours, minutes and seconds held in new variables.
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelClockCommands[];
