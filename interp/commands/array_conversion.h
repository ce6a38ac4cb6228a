// Moving text between a string and an array used as a vector with the
// subscripts 0, 1, 2 ...: `array_to_string` joins the elements,
// `string_to_array` splits a text into lines or characters.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

extern const yarelCommandSpec yarelArrayConvCommands[];
