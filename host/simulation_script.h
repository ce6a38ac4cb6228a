// The simulation script built into the program: stored as three pieces that
// split the text at arbitrary places; only the joined text has meaning. It
// has CR LF line ends and begins with an empty line.
#pragma once

constexpr int SIMULATION_SCRIPT_PIECES = 3;
extern const char* const simulation_script_pieces[SIMULATION_SCRIPT_PIECES];

// The pieces joined in order into a new heap string (free it with
// free_dynamic).
char* simulation_script_join();
