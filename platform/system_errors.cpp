// errno values in the program's error numbering, and the texts of those
// numbers.
#include "platform/system_errors.h"

#include <cerrno>

#include "platform/last_error.h"
#ifdef _WIN32
#include <string>

#include "platform/platform_state.h"
#include "platform/win32/win32_util.h"
#endif

namespace {

struct error_text {
    uint32_t code;
    const char* text;
};

// Every code that platform_error_from_errno returns has a row here, so its results have a text on
// either platform. A new code in that switch needs a row too. The search compares each code, so
// the ascending order is only for reading.
const error_text error_texts[] = {
    {0, "The operation completed successfully"},
    {1, "Incorrect function"},
    {2, "The system cannot find the file specified"},
    {3, "The system cannot find the path specified"},
    {4, "The system cannot open the file"},
    {5, "Access is denied"},
    {6, "The handle is invalid"},
    {8, "Not enough memory resources are available to process this command"},
    {13, "The data is invalid"},
    {15, "The system cannot find the drive specified"},
    {16, "The directory cannot be removed"},
    {17, "The system cannot move the file to a different disk drive"},
    {18, "There are no more files"},
    {19, "The media is write protected"},
    {21, "The device is not ready"},
    {31, "A device attached to the system is not functioning"},
    {32, "The process cannot access the file because it is being used by another process"},
    {33, "The process cannot access the file because another process has locked a portion of the file"},
    {39, "The disk is full"},
    {50, "The request is not supported"},
    {53, "The network path was not found"},
    {80, "The file exists"},
    {87, "The parameter is incorrect"},
    {109, "The pipe has been ended"},
    {112, "There is not enough space on the disk"},
    {122, "The data area passed to a system call is too small"},
    {123, "The filename, directory name, or volume label syntax is incorrect"},
    {145, "The directory is not empty"},
    {183, "Cannot create a file when that file already exists"},
    {206, "The filename or extension is too long"},
    {267, "The directory name is invalid"},
    {1223, "The operation was canceled by the user"},
    {1314, "A required privilege is not held by the client"},
    {10035, "A non-blocking socket operation could not be completed immediately"},
    {10051, "A socket operation was attempted to an unreachable network"},
    {10054, "An existing connection was forcibly closed by the remote host"},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of time"},
    {10061, "No connection could be made because the target machine actively refused it"},
    {10065, "A socket operation was attempted to an unreachable host"},
    {11001, "No such host is known"},
};

}  // namespace

// Several errno values share one code, so the result cannot be turned back into the errno: EACCES,
// EPERM and EISDIR all become 5.
uint32_t platform_error_from_errno(int err) {
    switch (err) {
    case 0: return 0;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case ENXIO: case ENODEV: return 15;
    case EXDEV: return 17;
    case EROFS: return 19;
    case EBUSY: case ETXTBSY: return 32;
    case ENOSYS: case EOPNOTSUPP: return 50;
    case EINVAL: case ESRCH: return 87;
    case EPIPE: return 109;
    case ENOSPC: return 112;
    case ERANGE: return 122;
    case ELOOP: return 123;
    case ENOTEMPTY: return 145;
    case EEXIST: return 183;
    case ENAMETOOLONG: return 206;
    case ECANCELED: return 1223;
    // On Linux EWOULDBLOCK has the same value as EAGAIN, so it is covered here, and a label of its
    // own would be a duplicate case that does not compile.
    case EAGAIN: return 10035;
    case ENETUNREACH: return 10051;
    case ECONNRESET: return 10054;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case EHOSTUNREACH: return 10065;
    // A value without a case, such as EIO, becomes 31 and not 0, so a failure is not taken for
    // success.
    default: return 31;
    }
}

// Call this straight after the failing call: a library call in between may change errno, and the
// wrong code would then be stored.
void platform_set_last_error_from_errno() { set_last_error(platform_error_from_errno(errno)); }

// A text from the table lasts as long as the program and can be kept by the caller.
const char* platform_error_text(uint32_t code) {
    for (const error_text& e : error_texts)
        if (e.code == code) return e.text;
#ifdef _WIN32
    // Codes beyond the table: the system's own text, kept for the process.
    std::string& system_text = platform_state.system_error_text;
    // The one shared string is overwritten by each code that gets this far, so a pointer returned
    // earlier from here must not be used after another such call.
    system_text = platform_win32_message_text(code);
    if (!system_text.empty()) return system_text.c_str();
#endif
    // Without the system's texts, a code outside the table, such as 7, ends here, so callers must
    // test for null before they print.
    return nullptr;
}
