// Raising, trapping and ending: `error`, `try`, `catch`, `die`, `exit` and
// `stop`.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// The family's commands; yarelRegisterCoreCommands holds `exit` back and
// registers it after every other command.
extern const yarelCommandSpec yarelErrorCommands[];
