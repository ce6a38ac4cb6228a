// Running another program to its end with its output captured (test
// support) on Win32: CreateProcessA with pipes for input and output, a
// changed environment block, a time limit and the processor time used.
#include "platform/child_process.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/win32/win32_util.h"

namespace {

// Windows ignores case in variable names. The "=" must stand right after the name, so "PATH" does
// not match "PATHEXT=...".
bool same_name(const std::string& entry, const std::string& name) {
    if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (std::toupper((unsigned char)entry[i]) != std::toupper((unsigned char)name[i])) return false;
    return true;
}

// The environment block: this process's, changed by changes.
std::string environment_block(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    if (char* block = GetEnvironmentStringsA()) {
        // The block is a run of zero-terminated strings that an empty one closes.
        for (char* p = block; *p; p += std::strlen(p) + 1) env.emplace_back(p);
        FreeEnvironmentStringsA(block);
    }
    for (const std::string& change : changes) {
        size_t eq = change.find('=');
        // For a bare name eq is npos, and substr then takes the whole text.
        std::string name = change.substr(0, eq);
        // The index stays put after an erase, because the next entry has moved into its place.
        // Changes apply in order, so the last one for a name wins.
        for (size_t i = 0; i < env.size();) {
            if (same_name(env[i], name))
                env.erase(env.begin() + long(i));
            else
                ++i;
        }
        if (eq != std::string::npos) env.push_back(change);
    }
    std::string block;
    for (const std::string& e : env) {
        block += e;
        block += '\0';
    }
    block += '\0';
    return block;
}

}  // namespace

bool platform_run_program(const char* program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env_changes, const std::string& input, int timeout_ms,
                          platform_child_outcome* outcome) {
    if (!program || !outcome) return false;
    *outcome = platform_child_outcome();
    // TRUE makes both ends of each pipe inheritable; the two ends this process keeps are taken out
    // again below.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE in_read, in_write, out_read, out_write;
    if (!CreatePipe(&in_read, &in_write, &sa, 0)) return false;
    if (!CreatePipe(&out_read, &out_write, &sa, 0)) {
        CloseHandle(in_read);
        CloseHandle(in_write);
        return false;
    }
    // A child that inherited the write end of its own input would keep that pipe open and never
    // see the end of the input.
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

    // A program named without its extension is its .exe, as the system's
    // search would find it.
    std::string program_file(program);
    if (GetFileAttributesA(program_file.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetFileAttributesA((program_file + ".exe").c_str()) != INVALID_FILE_ATTRIBUTES)
        program_file += ".exe";
    std::vector<std::string> words = args;
    if (words.empty()) words.push_back(program);
    std::string line = platform_win32_command_line(words);
    std::string env = environment_block(env_changes);
    STARTUPINFOA si;
    std::memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in_read;
    si.hStdOutput = out_write;
    // Errors share the output's pipe, so both arrive in the order written.
    si.hStdError = out_write;
    PROCESS_INFORMATION pi;
    BOOL started = CreateProcessA(program_file.c_str(), &line[0], nullptr, nullptr, TRUE, 0, &env[0], nullptr, &si, &pi);
    // The child has its own copies now. While this process still held out_write, the pipe would
    // keep a writer and the read loop could not see the end of the output.
    CloseHandle(in_read);
    CloseHandle(out_write);
    if (!started) {
        CloseHandle(in_write);
        CloseHandle(out_read);
        return false;
    }
    CloseHandle(pi.hThread);
    // The input goes in from a thread of its own, so a child that writes
    // much before it reads never blocks both sides.
    std::thread writer([in_write, &input] {
        const char* p = input.data();
        size_t left = input.size();
        while (left > 0) {
            DWORD put = 0;
            // A write fails once the child has ended or closed its input; the rest of the input is
            // then dropped without an error.
            if (!WriteFile(in_write, p, DWORD(left > 65536 ? 65536 : left), &put, nullptr) || put == 0) break;
            p += put;
            left -= put;
        }
        // This is what tells the child that its input is over, even when the input is empty.
        CloseHandle(in_write);
    });
    DWORD start = GetTickCount();
    char buffer[65536];
    for (;;) {
        DWORD avail = 0;
        // Peeking does not wait for data, so the time limit can be checked while the child is
        // silent; a plain ReadFile would block.
        if (!PeekNamedPipe(out_read, nullptr, 0, nullptr, &avail, nullptr)) break;  // every writer gone
        if (avail > 0) {
            DWORD got = 0;
            if (!ReadFile(out_read, buffer, avail > sizeof buffer ? sizeof buffer : avail, &got, nullptr)) break;
            outcome->output.append(buffer, got);
            continue;
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        // A negative timeout_ms means no limit.
        if (timeout_ms >= 0 && GetTickCount() - start > DWORD(timeout_ms)) {
            TerminateProcess(pi.hProcess, 1);
            outcome->timed_out = true;
            break;
        }
        Sleep(2);
    }
    CloseHandle(out_read);
    WaitForSingleObject(pi.hProcess, INFINITE);
    // The thread refers to the caller's input and must end before this function returns;
    // destroying an unjoined std::thread would also terminate the program. A writer stuck on a
    // full pipe is released when the last read end closes.
    writer.join();
    DWORD code = 0;
    // After a timeout the code is not read, so the 1 passed to TerminateProcess is not reported as
    // the child's own.
    if (!outcome->timed_out && GetExitCodeProcess(pi.hProcess, &code)) outcome->exit_code = int(code);
    FILETIME created, ended, kernel, user;
    if (GetProcessTimes(pi.hProcess, &created, &ended, &kernel, &user)) {
        auto seconds = [](const FILETIME& f) {
            // A FILETIME counts units of 100 ns in two 32-bit halves: 15000000 units are 1.5
            // seconds.
            return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
        };
        outcome->cpu_seconds = seconds(kernel) + seconds(user);
    }
    CloseHandle(pi.hProcess);
    return true;
}
