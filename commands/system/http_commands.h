// The HTTP client: `http` fetches one resource from a web server over plain
// TCP and gives back the raw response (header block and body).
#pragma once

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelHttpCommands[];
