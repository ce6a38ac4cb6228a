// The clock command and its three workers: yarelClockFormat,
// yarelClockScan and yarelClockSplitSetVar.
#include "commands/system/clock_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "platform/time_services.h"
#include "platform/time_zone.h"
#include "support/dates.h"

namespace {

// Characters yarelClockFormat gives at most.
constexpr size_t CLOCK_FORMAT_MAX = 128;

// strftime of a format into a text of any length.
std::string strftime_all(const std::string& format, const std::tm& tm) {
    if (format.empty()) return std::string();
    std::vector<char> buf(256);
    // A format that gives nothing at all (an empty expansion) is not told
    // apart from one that does not fit: the buffer grows to a bound.
    while (buf.size() <= 65536) {
        size_t n = strftime(buf.data(), buf.size(), format.c_str(), &tm);
        if (n > 0) return std::string(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
    return std::string();
}

// The local time of the seconds in a format: strftime's codes and our own
// %o (either case: the day's ordinal suffix), %D (the day of the month) and
// %N (the month number), both without a leading zero. The new format is
// built apart from the script's text; the result holds at most 128
// characters. False when the seconds have no local time.
bool yarelClockFormat(int32_t seconds, const char* format, std::string* out) {
    std::tm tm{};
    if (!platform_localtime32(seconds, &tm)) return false;
    if (!format || !*format) format = "%a %b %d %H:%M:%S %Y";
    std::string expanded;
    for (const char* p = format; *p; ++p) {
        if (p[0] != '%' || !p[1]) {
            expanded += *p;
            continue;
        }
        char code = p[1];
        if (code == 'o' || code == 'O') {
            char suffix[3] = "th";
            expanded += ordinal_suffix(tm.tm_mday, suffix);
        } else if (code == 'D') {
            expanded += std::to_string(tm.tm_mday);
        } else if (code == 'N') {
            expanded += std::to_string(tm.tm_mon + 1);
        } else {
            expanded += p[0];
            expanded += code;
        }
        ++p;
    }
    std::string text = strftime_all(expanded, tm);
    if (text.size() > CLOCK_FORMAT_MAX) text.resize(CLOCK_FORMAT_MAX);
    *out = text;
    return true;
}

// Removes trailing '.' and ',' characters.
std::string strip_trailing_marks(std::string s) {
    while (!s.empty() && (s.back() == '.' || s.back() == ',')) s.pop_back();
    return s;
}

// Splits at runs of the given characters; empty fields are dropped.
std::vector<std::string> split_runs(const std::string& text, const char* separators) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (strchr(separators, c)) {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.empty()) fields.push_back(field);
    return fields;
}

// Reads a date text in one of the slash or blank forms (with an optional
// time) as seconds since 1970. *error: 0 on success, else 1 (a bad year or
// too many '/'), 2 (day), 3 (month), 4 (no year field), 5 (no such date),
// 6 (nothing to read).
int32_t yarelClockScan(const char* input, int32_t* error) {
    if (!input || !*input) return 0;
    *error = 6;
    std::string text;
    for (const char* p = input; *p; ++p) {
        char c = *p == '\t' ? ' ' : *p;
        if (c == ' ' && !text.empty() && text.back() == ' ') continue;
        text += c;
    }
    std::string date = text, time;
    size_t colon = text.find(':');
    if (colon != std::string::npos) {
        size_t blank = text.rfind(' ', colon);
        if (blank != std::string::npos && blank > 0) {
            date = text.substr(0, blank);
            time = text.substr(blank + 1);
        }
    }
    int slashes = 0;
    for (char c : text) slashes += c == '/';
    if (slashes > 2) {
        *error = 1;
        return 0;
    }
    std::vector<std::string> f = split_runs(date, slashes ? "/: \t" : " \t:");
    if (f.empty()) return 0;
    const size_t fields = f.size();
    while (f.size() < 3) f.emplace_back();
    int32_t year = 0, month = 0, day = 0;
    f[0] = strip_trailing_marks(f[0]);
    f[1] = strip_trailing_marks(f[1]);
    auto two_digit = [](int32_t y) { return y < 100 ? (y < 50 ? 2000 + y : 1900 + y) : y; };
    if (slashes) {
        if (slashes == 2) {
            if (fields < 3) {
                *error = 4;
                return 0;
            }
            year = kit::read_atol(f[2].c_str());
        } else {
            year = current_year();
        }
        int by_name = month_from_name(f[1].c_str());
        if (by_name) {
            day = kit::read_atol(f[0].c_str());
            month = by_name;
        } else {
            month = kit::read_atol(f[0].c_str());
            if (month < 0 || month > 12) {
                *error = 3;
                return 0;
            }
            day = kit::read_atol(f[1].c_str());
        }
        if (day < 0 || day > 31) {
            *error = 2;
            return 0;
        }
        year = two_digit(year);
    } else {
        if (fields >= 3) {
            // A two-digit year is read as such before the range is checked,
            // so 15 March 24 is a date of 2024.
            year = two_digit(kit::read_atol(strip_trailing_marks(f[2]).c_str()));
            if (year < 1970 || year > 2038) {
                *error = 1;
                return 0;
            }
        } else {
            year = current_year();
        }
        int first_name = month_from_name(f[0].c_str());
        if (first_name) {
            month = first_name;
            day = kit::read_atol(f[1].c_str());
            if (day < 0 || day > 31) {
                *error = 2;
                return 0;
            }
        } else {
            day = kit::read_atol(f[0].c_str());
            if (day < 0 || day > 31) {
                *error = 2;
                return 0;
            }
            month = month_from_name(f[1].c_str());
            if (month < 1 || month > 12) {
                *error = 3;
                return 0;
            }
        }
    }
    char built[48];
    snprintf(built, sizeof built, "%d/%d/%d", year, month, day);
    double serial = parse_date_string(built);
    if (serial != DATE_PARSE_INVALID && !time.empty()) {
        double t = parse_time_string(time.c_str());
        if (t != TIME_PARSE_INVALID) serial = serial < 0 ? serial - t : serial + t;
    }
    if (serial == DATE_PARSE_INVALID) {
        *error = 5;
        return 0;
    }
    *error = 0;
    double seconds = (serial + 0.000000002 - DAY_SERIAL_EPOCH) * 86400.0;
    // Seconds outside the 32-bit time range (before 1970 or past 2038) give
    // 0; a cut to 32 bits would turn a late date into a plausible early one.
    if (!(seconds >= 0 && seconds < 2147483648.0)) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(seconds));
}

// Creates one variable of `clock split`; a name beginning with '-' skips
// the part. Returns the status and counts the variables set.
int yarelClockSplitSetVar(yarelInterp* interp, const char* name, int32_t number, int32_t* set) {
    if (name[0] == '-') return YAREL_OK;
    if (yarelGetVar(interp, name, -1))
        return kit::command_error(interp, "%s: Variable '%s' already exists", "clock split", name);
    int status = set_var(interp, name, kit::int_text(number).c_str(), 0);
    if (status == 0) ++*set;
    return status;
}

int clock_format_usage(yarelInterp* interp) {
    return kit::command_error(interp, "clock: clock format <seconds|now> -format \"%%Y-%%m-%%dT%%H:%%M:%%S\"");
}

int clock_clicks(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, platform_process_clock_ms());
    return YAREL_OK;
}

int clock_format(yarelInterp* interp, int argc, char** argv) {
    if (argc != 3 && argc != 5) return clock_format_usage(interp);
    int32_t seconds = kit::equals_nocase(argv[2], "now") ? platform_time32() : kit::read_atol(argv[2]);
    if (seconds < 0 || (argc == 5 && strcmp(argv[3], "-format") != 0)) return clock_format_usage(interp);
    std::string text;
    yarelClockFormat(seconds, argc == 5 ? argv[4] : nullptr, &text);
    kit::set_result(interp, text);
    return YAREL_OK;
}

int clock_scan(yarelInterp* interp, int argc, char** argv) {
    if (argc < 3) return kit::command_error(interp, "clock scan: <date-string>");
    std::string text = argv[2];
    for (int i = 3; i < argc; ++i) {
        text += ' ';
        text += argv[i];
    }
    int32_t error = 0;
    int32_t seconds = yarelClockScan(text.c_str(), &error);
    if (error != 0) return kit::command_error(interp, "clock scan: Error %d in date %s'", error, argv[2]);
    kit::set_result_int(interp, seconds);
    return YAREL_OK;
}

int clock_seconds(yarelInterp* interp, int, char**) {
    kit::set_result_int(interp, platform_time32());
    return YAREL_OK;
}

int clock_milliseconds(yarelInterp* interp, int, char**) {
    kit::set_result_uint(interp, static_cast<uint64_t>(platform_unix_time_ms()));
    return YAREL_OK;
}

int clock_split(yarelInterp* interp, int argc, char** argv) {
    int32_t seconds = argc > 2 ? kit::read_atol(argv[2]) : -1;
    if (argc < 4 || seconds < 0) return kit::command_error(interp, "%s %s: Error", argv[0], argv[1]);
    const int32_t parts[4] = {seconds / 86400, seconds % 86400 / 3600, seconds % 3600 / 60, seconds % 60};
    int32_t set = 0;
    for (int i = 0; i < 4 && 3 + i < argc; ++i) {
        int status = yarelClockSplitSetVar(interp, argv[3 + i], parts[i], &set);
        if (status != YAREL_OK) return status;
    }
    kit::set_result_int(interp, set);
    return YAREL_OK;
}

int clock_invalid(yarelInterp* interp, int, char**) {
    return kit::command_error(interp, "clock: clock clicks|seconds|milliseconds|format seconds");
}

const kit::Subcommand clockSubcommands[] = {
    {"clicks", clock_clicks},
    {"format", clock_format},
    {"scan", clock_scan},
    {"seconds", clock_seconds},
    {"milliseconds", clock_milliseconds},
    {"split", clock_split},
};

int yarelCommandClock(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        return kit::dispatch(interp, argc, argv, clockSubcommands, clock_invalid);
    } catch (const std::exception&) {
        yarelReportException("yarelCommandClock", argv[0]);
        return YAREL_ERROR;
    }
}

}  // namespace

const yarelCommandSpec yarelClockCommands[] = {
    {"clock", yarelCommandClock, 2, -1},
    {nullptr, nullptr},
};
