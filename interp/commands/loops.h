// The looping commands (`for`, `while`, `do`, `loop`, `floop`, `foreach`,
// `break`, `continue`) and the element walk behind `array foreach`.
#pragma once
#include <stdint.h>

#include "interp/yarel_records.h"

// The false test of `while`: 1 for an empty text or one made only of the
// characters + - . and 0; 0 for any other text and for a null text.
int yarelIsZero(const char* text);

// The element walk of `array foreach`. The words start at the subcommand:
// argv[0] the subcommand word, then array-name value-var ?subscript-var?
// body. The iterator variables must not exist yet; they are removed again
// when the walk ends, whatever way it ends. The body may set or unset
// elements (or the whole array) while the walk runs: the walk goes over the
// keys the array held when it started, skips those removed meanwhile, hands
// out each element's current value, and stops when the array is gone.
int yarelArrayForeach(yarelInterp* interp, int argc, char** argv);

// Marks foreach as a command that may be given variables' values as its
// words uncopied (interp/value_cache.h): it pins its lists while it walks
// them and copies any other such word.
void yarelMarkForeachReader();

extern const yarelCommandSpec yarelLoopCommands[];
