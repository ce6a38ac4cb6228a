// wystane: the signal-box screensaver. Reads the command line and the INI
// file, answers /? and /config, then hands the built-in simulation script
// its argument vector and runs it (or prints it with /echo).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/command_libraries.h"
#include "host/help_text.h"
#include "host/host_settings.h"
#include "host/host_state.h"
#include "host/simulation_script.h"
#include "interp/yarel.h"
#include "platform/heap_blocks.h"
#include "platform/runtime.h"
#include "support/console.h"
#include "support/heap_strings.h"
#include "support/random.h"

int main(int argc, char** argv) {
    platform_heap_return_large_blocks();
    yarelInstallCommandLibraries();

    console_open(0);
    crt_seed(0);
    // WYSTANE_SEED replays one sequence of random choices; otherwise the
    // Twister seeds itself from the time at this first draw.
    uint32_t seed = 0;
    if (host_seed_from_environment(&seed)) mt_seed(seed);
    yarel_srand(uint32_t(mt_random_range(0, 32767)));
    // Standard output is binary here already: line ends go out unchanged.

    HostSettings settings;
    host_settings_clear(&settings);
    host_scan_switches(argc, argv, &settings);
    if (argc > 1) {
        switch (host_check_arguments(argc, argv, &settings)) {
            case HOST_ARGUMENTS_QUOTE:
                return HOST_EXIT_QUOTE;
            case HOST_ARGUMENTS_TOO_MANY:
                return HOST_EXIT_TOO_MANY;
            case HOST_ARGUMENTS_HELP:
                show_help_and_exit(host_help_lines, HOST_HELP_LINE_COUNT, 16);
            case HOST_ARGUMENTS_OK:
                break;
        }
    }

    host_locate_ini(&settings);
    host_read_ini(&settings);
    if (settings.show_config) {
        host_print_configuration(&settings);
        return 0;
    }

    yarelInterp& interp = hostState.interp;
    host_reset_state();
    yarelInitInterp(&interp);
    yarelRegisterCoreCommands(&interp, 0);

    char* script = simulation_script_join();
    int count = 0;
    char** arguments = host_build_script_arguments(argc, argv, &settings, &count);
    yarelSetStartupVars(&interp, count, arguments);

    if (!host_prepare_script(&script)) {
        free_dynamic(&script);
        argv_free(&arguments, count);
        return 1;
    }
    if (settings.echo) {
        std::printf("%s\n", script);
        std::fflush(stdout);
    } else {
        // An exception no command caught (memory running out in a command
        // that builds a huge text) is reported, never left to end the
        // process without a word.
        // Keys typed during the run (Escape with /noexit) are not echoed.
        console_claim_keyboard();
        try {
            yarelEval(&interp, script, 0);
        } catch (...) {
            yarelReportException("main", nullptr);
        }
    }
    std::fflush(stdout);
    argv_free(&arguments, count);
    // Procedures keep copies of their bodies, so the script text is not
    // needed once it has run; the interpreter lives until the process ends.
    free_dynamic(&script);
    return 0;
}
