// yarel-run [-r] [-n] FILE [ARG...]: runs a Yarel script file on an
// interpreter made the way the program makes one, and exits with the
// script's status. -r prints the final result on standard output after the
// script ends; -n turns autoexec off, so that an unknown command word fails
// instead of running a program (script tests always pass it). --help (or
// -h) prints the usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/command_libraries.h"
#include "interp/number_literals.h"
#include "interp/preprocessor.h"
#include "interp/yarel.h"
#include "platform/heap_blocks.h"

static const char usage[] =
    "usage: yarel-run [-r] [-n] FILE [ARG...]\n"
    "Runs the Yarel script FILE (preprocessed as a script file is) and exits\n"
    "with its status. The script's argv holds FILE and the ARGs.\n"
    "  -r      print the script's final result after it ends\n"
    "  -n      autoexec off: an unknown command word fails instead of running\n"
    "          a program\n"
    "  --help  print this text\n"
    "A script line cli (or interp with no code) starts the interactive\n"
    "command line; help and find read yarel.man from the current folder.\n"
    "Example, from the build folder:\n"
    "  printf 'cli\\n' > start.yarel && tests/yarel-run -n start.yarel\n";

static bool read_file(const char* path, std::string& text) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return true;
}

int main(int argc, char** argv) {
    platform_heap_return_large_blocks();
    bool print_result = false;
    bool autoexec = true;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1]; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(argv[i], "-r") == 0) {
            print_result = true;
        } else if (strcmp(argv[i], "-n") == 0) {
            autoexec = false;
        } else {
            fprintf(stderr, "yarel-run: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (i >= argc) {
        fputs(usage, stderr);
        return 2;
    }
    const char* path = argv[i];
    std::string text;
    if (!read_file(path, text)) {
        fprintf(stderr, "yarel-run: cannot read %s\n", path);
        return 2;
    }

    yarelInstallCommandLibraries();
    if (!autoexec) opt_autoexec = 0;
    static yarelInterp interp;
    memset(&interp, 0, sizeof interp);
    yarelInitInterp(&interp);
    yarelRegisterCoreCommands(&interp, 0);
    std::vector<char*> words;
    words.push_back(const_cast<char*>("yarel-run"));
    for (int k = i; k < argc; ++k) words.push_back(argv[k]);
    words.push_back(nullptr);
    yarelSetStartupVars(&interp, (int)words.size() - 1, words.data());

    char* script = strdup(text.c_str());
    {
        int length = yarelPreprocess(&script, "", 1, 1, 0);
        if (length < 1) {
            free(script);
            return 1;
        }
        yarelConvertNumberLiterals(&script);
    }
    int status = YAREL_ERROR;
    try {
        status = yarelEval(&interp, script, 0);
    } catch (...) {
        yarelReportException("yarel-run", nullptr);
    }
    free(script);
    if (print_result) {
        fputs(yarelResultText(&interp), stdout);
        fputs("\n", stdout);
    }
    fflush(stdout);
    return status;
}
