// Connects the command libraries to the interpreter core: fills the core's
// hook table with the tables and handlers of the layers above it. The program
// and every test tool call this once before creating an interpreter.
#pragma once

void yarelInstallCommandLibraries();
