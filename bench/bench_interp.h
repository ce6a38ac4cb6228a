// One started interpreter for a benchmark: command libraries installed,
// every built-in registered, autoexec off; quiet also turns error output off.
#pragma once

#include <cstring>

#include "host/command_libraries.h"
#include "interp/options.h"
#include "interp/yarel.h"

struct BenchInterp {
    yarelInterp interp;
    explicit BenchInterp(bool quiet = false) {
        yarelInstallCommandLibraries();
        opt_autoexec = 0;
        if (quiet) opt_verbose = 0;
        std::memset(&interp, 0, sizeof interp);
        yarelInitInterp(&interp);
        yarelRegisterCoreCommands(&interp, 0);
    }
    ~BenchInterp() { yarelFreeInterp(&interp); }
    BenchInterp(const BenchInterp&) = delete;
    BenchInterp& operator=(const BenchInterp&) = delete;
};
