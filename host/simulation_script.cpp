/*
 * Appends the pieces in array order to one growing heap string.
 */
#include "host/simulation_script.h"

#include "support/heap_strings.h"

char* simulation_script_join() {
    char* script = nullptr;
    for (const char* piece : simulation_script_pieces) strcat_dynamic(&script, piece, 0);
    return script;
}
