// The date and time commands over the calendar routines of support/dates.h
// and the platform's clock and time-zone layer. Local time follows TZ (or
// the system zone); epoch seconds are the program's 32-bit time values.
#include "commands/system/date_commands.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <ctime>
#include <string>
#include <vector>

#include "commands/system/system_state.h"
#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/options.h"
#include "platform/clock.h"
#include "platform/time_services.h"
#include "platform/time_zone.h"
#include "support/date_format.h"
#include "support/dates.h"
#include "support/numbers.h"

namespace {

// Turns script words into day serials, epoch seconds or formatted text, and back. The handlers
// read their words straight from argv, hand parsing and calendar arithmetic to the support
// routines, and leave their answer as the interpreter's result. `date` and `time` choose their
// work by the shape of the first word, while `date` and `is_date` share split_date_time and
// add_time, so a text is taken apart in the same way by both. The tick readings behind `timer`,
// `ticks` and timed scripts come through this pointer, which is a reference into yarelSystemState,
// as is ticks_kept.
uint32_t (*&tick_source)() = yarelSystemState.tick_source;
// The value `ticks` keeps between calls.
int64_t& ticks_kept = yarelSystemState.ticks_kept;

// Serials of 0001-01-01 and 9999-12-31.
constexpr double FIRST_SERIAL = -693593.0;
// A serial counts days from 1899-12-30 as day 0, so 1970-01-01 is 25569 and 2024-01-01 is 45292.
// The fraction is the time of day, and below zero it runs away from zero: -1.25 is day -1 at
// 06:00.
constexpr double LAST_SERIAL = 2958465.0;

// The 32-bit value the x86 conversion gives for a real: outside the 32-bit
// range, and for NaN, the most negative value.
int32_t x86_int32(double v) {
    // The range test is written as a negation because every comparison with NaN is false, so NaN
    // also ends here. Without it the cast below would be undefined for such values.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

bool has_char(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// strftime of one pattern of our own into a text.
std::string strftime_text(const char* pattern, const std::tm& tm) {
    char buf[64];
    // strftime returns 0 when the text does not fit, so the result is then empty; n is used as the
    // length rather than looking for a terminator.
    size_t n = strftime(buf, sizeof buf, pattern, &tm);
    return std::string(buf, n);
}

// Returns false when the clock gives -1 or the conversion fails. In the first case *tm is not
// touched, so callers clear the record before the call. The zone is set up first so that the
// conversion follows the current TZ.
bool local_now(std::tm* tm) {
    platform_tzset();
    int32_t now = platform_time32();
    return now != -1 && platform_localtime32(now, tm);
}

std::string with_separator(const std::tm& tm, const char* a, const char* b, const char* c, char separator,
                           bool third) {
    std::string text = strftime_text(a, tm);
    // A NUL separator ends the pattern there.
    if (!separator) return text;
    text += separator;
    text += strftime_text(b, tm);
    if (third) {
        text += separator;
        text += strftime_text(c, tm);
    }
    return text;
}

// The clock time of a serial's fraction, as `time` and `date` compute it.
struct ClockTime {
    int h, m, s;
    // The lower bounds hold by construction, since clock_time_of takes absolute values; the upper
    // bound on the hour is the one that can fail, when the scaled fraction reaches 86400 seconds
    // and gives hour 24.
    bool in_range() const { return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59; }
};

// Scales the fraction to seconds and splits it. The factor is a little above 86400 so that a
// fraction stored just under a whole second is not cut to the second before: 0.5 gives 43200.05,
// hence 12:00:00. Very close to midnight it reaches the next day: 0.999999 gives 86400.01 and hour
// 24, so callers must test in_range before using the result.
ClockTime clock_time_of(double value) {
    double whole;
    double fraction = std::modf(value, &whole);
    int64_t s = trunc_to_int64(fraction * 86400.1);
    ClockTime t;
    // modf gives the fraction the sign of the value, so the parts of a negative serial are
    // negative here; the absolute values make -1.25 read as 06:00:00.
    t.h = static_cast<int>(std::llabs(s / 3600));
    t.m = static_cast<int>(std::llabs(s / 60 % 60));
    t.s = static_cast<int>(std::llabs(s % 60));
    return t;
}

// Reports the parts that were worked out along with the value, then sets the result to 0.0; the
// command still ends with YAREL_ERROR.
int clock_time_failure(yarelInterp* interp, const char* command, double value, const ClockTime& t) {
    kit::command_error(interp, "%s: Time value in '%f' -> %2.2i:%2.2i:%2.2i is out of range", command, value, t.h,
                       t.m, t.s);
    kit::set_result(interp, "0.0");
    return YAREL_ERROR;
}

int range_failure(yarelInterp* interp, const char* command, double value) {
    yarelReportError(interp, "%s: Value '%f' is outside range for 0001/01/01 to 9999/12/31\r\n", command, value);
    return YAREL_ERROR;
}

// A date and time text taken apart (rule D1): cut at the first blank (else
// the first tab); the part before the cut is the time when it holds ':'.
// A missing part may come from a second word that does not begin with '-'.
struct DateTimeText {
    std::string date, time;
    bool has_date = false, has_time = false;
};

// "2024-01-02 10:30" and "10:30 2024-01-02" give the same parts, since the ':' decides which side
// is the time. Nothing is validated here: the parts go to the parsers as they stand, and an empty
// word leaves both flags false.
DateTimeText split_date_time(const char* word, const char* second) {
    DateTimeText d;
    std::string text = word;
    size_t cut = text.find(' ');
    if (cut == std::string::npos) cut = text.find('\t');
    if (cut != std::string::npos) {
        std::string before = text.substr(0, cut), rest = text.substr(cut + 1);
        if (has_char(before, ':')) {
            d.time = before;
            d.date = rest;
        } else {
            d.date = before;
            d.time = rest;
        }
    } else if (has_char(text, ':')) {
        d.time = text;
    } else {
        d.date = text;
    }
    // Presence is judged by content, so a text that ends in its blank, such as "2024-01-02 ", has
    // no time yet and may still take one from the second word.
    d.has_date = !d.date.empty();
    d.has_time = !d.time.empty();
    // The '-' test keeps an option such as -ctime from being taken for a date. A second word is
    // used only for a part that is missing, and only when its characters fit that part.
    if ((!d.has_date || !d.has_time) && second && second[0] != '-') {
        std::string s = second;
        if (!d.has_time && has_char(s, ':')) {
            d.time = s;
            d.has_time = true;
        } else if (!d.has_date && (has_char(s, '-') || has_char(s, '/'))) {
            d.date = s;
            d.has_date = true;
        }
    }
    return d;
}

// Adds a time of day to a serial (subtracts it from a negative date).
double add_time(double serial, double fraction, bool negative_date) {
    // Keeps the serial in the form clock_time_of reads back: day -2 at 06:00 becomes -2.25, whose
    // whole part is still -2. Adding would give -1.75, which is day -1 at 18:00.
    return negative_date ? serial - fraction : serial + fraction;
}

// ---- now, timer, ticks ----

int yarelCommandNow(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc > 1 && strcmp(argv[1], "-ctime") == 0) {
        kit::set_result_int(interp, platform_time32());
    } else {
        kit::set_result_real(interp, now_as_day_serial(), "%.15f");
    }
    return YAREL_OK;
}

int yarelCommandTimer(yarelInterp* interp, int, char**, void*) {
    kit::set_result_uint(interp, tick_source());
    return YAREL_OK;
}

int yarelCommandTicks(yarelInterp* interp, int, char**, void*) {
    uint32_t reading = tick_source();
    uint64_t kept = static_cast<uint64_t>(ticks_kept);
    if (reading == 0xFFFFFFFFu) kept <<= 32;
    // Puts the new reading in the low 32 bits and leaves the high 32 bits as kept holds them,
    // which is why the value has to survive between calls.
    kept = (kept & 0xFFFFFFFF00000000ull) | reading;
    ticks_kept = static_cast<int64_t>(kept);
    kit::set_result_int(interp, ticks_kept);
    return YAREL_OK;
}

// ---- conversions ----

int yarelCommandCtimeToDouble(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_real(interp, unix_to_day_serial(kit::read_atof(argv[1])), "%.15f");
    return YAREL_OK;
}

int yarelCommandDoubleToCtime(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_int(interp, day_serial_to_time_t(kit::read_atof(argv[1])));
    return YAREL_OK;
}

int yarelCommandIsoToDouble(yarelInterp* interp, int, char** argv, void*) {
    double serial = parse_date_string(argv[1]);
    if (serial == DATE_PARSE_INVALID) return kit::command_error(interp, "%s: Invalid date '%s'", argv[0], argv[1]);
    kit::set_result_real(interp, serial, "%f");
    return YAREL_OK;
}

int yarelCommandIsLeapyear(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_bool(interp, is_leap_year(kit::read_atol(argv[1]), LEAP_SWITCH_YEAR) != 0);
    return YAREL_OK;
}

int yarelCommandDayOfWeek(yarelInterp* interp, int, char** argv, void*) {
    int32_t day = kit::read_atol(argv[1]), month = kit::read_atol(argv[2]), year = kit::read_atol(argv[3]);
    if (day < 1 || month < 1 || year < 1000 || year > 4099)
        return kit::command_error(interp, "%s: Invalid argument", argv[0]);
    // calc_day_of_week is given day and month counted from 0, so the words "15 3 2024" are passed
    // on as 14, 2, 2024.
    kit::set_result_int(interp, calc_day_of_week(day - 1, month - 1, year));
    return YAREL_OK;
}

// A field of date_to_ctime: its value when it lies in [lo, hi], else 0.
int field_in(int argc, char** argv, int index, int lo, int hi) {
    // A word left out and a word out of range both give 0, so the caller cannot tell them apart
    // and no error is raised.
    if (index >= argc) return 0;
    int32_t v = kit::read_atol(argv[index]);
    return v >= lo && v <= hi ? v : 0;
}

int yarelCommandDateToCtime(yarelInterp* interp, int argc, char** argv, void*) {
    std::tm tm{};
    int32_t year = kit::read_atol(argv[1]);
    // tm_year counts from 1900, so 2024 is stored as 124; a year of 0 or below falls back to 1900.
    tm.tm_year = year > 0 ? year - 1900 : 0;
    if (argc > 2) {
        int32_t month = kit::read_atol(argv[2]);
        // Only a word that is not a number from 1 to 12 is tried as a month name. If that gives
        // nothing above 0 either, the month becomes January.
        if (month < 1 || month > 12) month = month_from_name(argv[2]);
        tm.tm_mon = month > 0 ? month - 1 : 0;
    }
    tm.tm_mday = field_in(argc, argv, 3, 1, 31);
    tm.tm_hour = field_in(argc, argv, 4, 0, 24);
    tm.tm_min = field_in(argc, argv, 5, 0, 60);
    tm.tm_sec = field_in(argc, argv, 6, 0, 60);
    platform_tzset();
    // Zero declares the fields to be standard time, so daylight saving is not worked out for the
    // date.
    tm.tm_isdst = 0;
    int32_t seconds = platform_mktime32(&tm);
    // -1 is the failure value, so the one moment whose true value is -1, a second before the
    // epoch, is reported as an error as well.
    if (seconds == -1) {
        kit::command_error(interp, "%s: Error in date conversion", argv[0]);
        kit::set_result(interp, "0");
        return YAREL_ERROR;
    }
    kit::set_result_uint(interp, static_cast<uint32_t>(seconds));
    return YAREL_OK;
}

int yarelCommandDateserial(yarelInterp* interp, int argc, char** argv, void*) {
    std::vector<std::string> fields;
    // A first word with a blank in it is taken as the whole list of fields, and later words are
    // then ignored.
    if (argc > 1 && strchr(argv[1], ' ')) {
        std::string text = argv[1];
        size_t at = 0;
        while (at <= text.size()) {
            size_t blank = text.find(' ', at);
            if (blank == std::string::npos) blank = text.size();
            // The test drops the empty pieces between repeated blanks, so "2024  3 15" still has
            // three fields. The last piece sets at beyond the end of the text, which stops the
            // loop.
            if (blank > at) fields.push_back(text.substr(at, blank - at));
            at = blank + 1;
        }
    } else {
        for (int i = 1; i < argc; ++i) fields.emplace_back(argv[i]);
    }
    int32_t value[6] = {1, 1, 1, 0, 0, 0};
    // The words are kept beside the numbers so that an error can quote what was given, not what it
    // was read as.
    std::string text[6] = {"1", "1", "1", "0", "0", "0"};
    for (size_t i = 0; i < 6 && i < fields.size(); ++i) {
        // Such a field keeps its default but still uses up its place, so "2024 - 15" means
        // 2024-01-15. It also means that no negative number gets in.
        if (fields[i].empty() || fields[i][0] == '-') continue;
        value[i] = kit::read_atol(fields[i].c_str());
        text[i] = fields[i];
    }
    const int32_t lo[6] = {0, 1, 1, 0, 0, 0};
    const int32_t hi[6] = {INT32_MAX, 12, 31, 23, 59, 59};
    for (int i = 0; i < 6; ++i)
        if (value[i] < lo[i] || value[i] > hi[i])
            return kit::command_error(interp, "%s: %s argument '%s'", argv[0], "Invalid", text[i].c_str());
    // The bounds above let 0 through for the year so that it gets this message of its own.
    if (value[0] == 0) return kit::command_error(interp, "%s: %s argument '%s'", argv[0], "Invalid", "Year 0");
    // The packed date wraps at 32 bits for years past 214748, as it does on
    // the 32-bit program.
    uint32_t packed = static_cast<uint32_t>(value[0]) * 10000u + static_cast<uint32_t>(value[1] * 100 + value[2]);
    // The packed form is yyyymmdd: 2024, 3 and 15 give 20240315. Taking off DAY_NUMBER_OFFSET
    // turns the day number into a serial; date_of_serial adds the same offset to go the other way.
    double serial = date_to_day_number(static_cast<int32_t>(packed)) - DAY_NUMBER_OFFSET;
    serial = add_time(serial, hms_to_day_fraction(value[3], value[4], value[5]), serial < 0);
    kit::set_result_real(interp, serial, "%.10f");
    return YAREL_OK;
}

int yarelCommandIsDate(yarelInterp* interp, int argc, char** argv, void*) {
    bool valid = false;
    if (argc > 1 && is_decimal_number(argv[1])) {
        double v = kit::read_atof(argv[1]);
        // The lower limit lies 366 days before FIRST_SERIAL, so it is wider than the range that
        // `date` accepts.
        valid = v >= -693959.0 && v <= LAST_SERIAL;
    } else if (argc > 1 && *argv[1]) {
        DateTimeText d = split_date_time(argv[1], argc > 2 ? argv[2] : nullptr);
        if (d.has_date) {
            double serial = parse_date_string(d.date.c_str());
            valid = serial != DATE_PARSE_INVALID;
            if (valid && d.has_time) {
                double t = parse_time_string(d.time.c_str());
                // The sum is worked out before t is known to be good; the test of t on the next
                // line comes first in the condition and discards the sum if parsing failed.
                double combined = add_time(serial, t, serial < 0);
                valid = t != TIME_PARSE_INVALID && combined >= -693959.0 && combined <= LAST_SERIAL;
            }
        } else if (d.has_time) {
            valid = parse_time_string(d.time.c_str()) != TIME_PARSE_INVALID;
        }
    }
    kit::set_result_bool(interp, valid);
    return YAREL_OK;
}

int yarelCommandIsDst(yarelInterp* interp, int argc, char** argv, void*) {
    platform_tzset();
    platform_daylight_info daylight = platform_daylight_now();
    if (argc < 2) {
        kit::set_result_bool(interp, daylight.in_effect);
    } else if (strcmp(argv[1], "-bias") == 0) {
        // The platform counts seconds west of UTC and the script gets minutes east: 18000 becomes
        // -300.
        kit::set_result_int(interp, -(platform_timezone_seconds_west() / 60));
    } else if (strcmp(argv[1], "-offset") == 0) {
        kit::set_result_int(interp, -daylight.bias_minutes);
    } else if (strcmp(argv[1], "-standardname") == 0) {
        kit::set_result(interp, platform_standard_zone_name());
    } else if (strcmp(argv[1], "-daylightname") == 0) {
        kit::set_result(interp, platform_daylight_zone_name());
    } else {
        // An unknown option is answered with the usage error of a wrong word count, since the
        // option is the only word this command reads.
        return yarelArityError(interp, argc, argv);
    }
    return YAREL_OK;
}

// ---- time ----

// Runs a script count times (stopping at the first status other than 0) and
// reports the time per run.
int time_script(yarelInterp* interp, int argc, char** argv) {
    int32_t count = argc > 2 ? kit::read_atol(argv[2]) : 1;
    // A count below 1 runs nothing, prints nothing and leaves the result alone.
    if (count < 1) return YAREL_OK;
    bool info = argc > 3 && strcmp(argv[3], "-info") == 0;
    bool quiet = argc > 3 && strcmp(argv[3], "-quiet") == 0;
    uint32_t start = tick_source();
    int status = YAREL_OK;
    // `break`, `continue` and `return` statuses end the runs just as an error does, because the
    // loop goes on only for YAREL_OK. The last status is what the command returns.
    for (int32_t i = 0; i < count && status == YAREL_OK; ++i) status = yarelEval(interp, argv[1], 0);
    uint32_t end = tick_source();
    // Subtracting as unsigned keeps the difference right when the tick counter wraps between the
    // readings: from 0xFFFFFFF0 to 0x10 is 32 ms.
    int32_t diff = static_cast<int32_t>(end - start);
    if (info) {
        const char* name = status >= 0 && status <= 8 ? yarelStatusNames[status] : "Unhandled error";
        printf("Exit code:%i (%s) start:%u ms end:%u ms diff:%d ms iters:%d\r\n", status, name, start, end, diff,
               count);
    }
    // The requested count divides, however many runs there were.
    double per = static_cast<double>(diff) / count;
    // Milliseconds become microseconds, rounded up: 10 ms over 4 runs gives 2500, and 1 ms over 3
    // runs gives 334. This number replaces the result left by the script.
    int32_t micro = x86_int32(std::ceil(per * 1000));
    if (!quiet || opt_console_echo) printf("%d microsecond(s) per iteration\r\n", micro);
    fflush(stdout);
    kit::set_result_int(interp, micro);
    return status;
}

// Without a value it gives the present time. Otherwise the first word is tried as a clock text (to
// a fraction), then as a number (to a clock text, or epoch seconds with -ctime), and whatever is
// left is run as a script. The order matters, since any text could be a script.
int yarelCommandTime(yarelInterp* interp, int argc, char** argv, void*) {
    char separator = ':';
    bool ctime = false, noseconds = false;
    // Starts at 1 for the command name, so 1 after the loop means that only options were given. A
    // final -separator with no word after it counts as plain.
    int plain = 1;
    // -hyphen and -separator override each other in their order.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-hyphen") == 0) {
            separator = '-';
        } else if (strcmp(argv[i], "-ctime") == 0) {
            ctime = true;
        } else if (strcmp(argv[i], "-noseconds") == 0) {
            noseconds = true;
        } else if (strcmp(argv[i], "-separator") == 0 && i + 1 < argc) {
            separator = argv[++i][0];
        } else {
            ++plain;
        }
    }
    if (plain == 1) {
        if (ctime) {
            kit::set_result_int(interp, platform_time32());
            return YAREL_OK;
        }
        std::tm tm{};
        local_now(&tm);
        kit::set_result(interp, with_separator(tm, "%H", "%M", "%S", separator, !noseconds));
        return YAREL_OK;
    }
    // The value is read from the first word, not from the first plain one, so options have to come
    // after it.
    const char* value = argv[1];
    if (is_time_string(value)) {
        double fraction = parse_time_string(value);
        if (fraction == TIME_PARSE_INVALID) {
            kit::command_error(interp, "%s: Invalid time value '%s'", argv[0], value);
            kit::set_result(interp, "0");
            return YAREL_ERROR;
        }
        kit::set_result_real(interp, fraction, "%.6f");
        return YAREL_OK;
    }
    if (is_decimal_number(value)) {
        double serial = kit::read_atof(value);
        if (ctime) {
            if (serial < DAY_SERIAL_EPOCH)
                return kit::command_error(interp, "time: Invalid C epoch time: %f < 25569", serial);
            // The small addition, about 0.0002 seconds, lifts a product that falls just short of a
            // whole second before the fraction is cut off. A serial of 25570 gives 86400; moments
            // past the 32-bit range give the most negative value.
            kit::set_result_int(interp, x86_int32((serial + 0.000000002 - DAY_SERIAL_EPOCH) * 86400.0));
            return YAREL_OK;
        }
        ClockTime t = clock_time_of(serial);
        if (!t.in_range()) return clock_time_failure(interp, argv[0], serial, t);
        char text[32];
        snprintf(text, sizeof text, "%2.2i:%2.2i:%2.2i", t.h, t.m, t.s);
        kit::set_result(interp, text);
        return YAREL_OK;
    }
    return time_script(interp, argc, argv);
}

// ---- date ----

struct DateOptions {
    bool list = false, notime = false, longmonth = false;
    char separator = '/';
    const char* format = nullptr;
    int plain = 0;
};

// Words not in the table, such as -year or -ctime, count as plain, so they keep `date` from taking
// its branch for no arguments.
DateOptions scan_date_options(int argc, char** argv) {
    DateOptions o;
    int list = 0, notime = 0, longmonth = 0;
    const char* separator = nullptr;
    const kit::Option options[] = {
        {"-list", &list, nullptr},
        {"-notime", &notime, nullptr},
        {"-longmonth", &longmonth, nullptr},
        {"-separator", nullptr, &separator},
        {"-format", nullptr, &o.format},
    };
    int kept = 0;
    // A value option without a word after it (the last word) counts as a
    // plain word.
    const bool complete = kit::scan_options(argc, argv, 1, options, std::size(options), nullptr, argc, &kept);
    o.plain = kept + (complete ? 0 : 1);
    o.list = list != 0;
    o.notime = notime != 0;
    o.longmonth = longmonth != 0;
    // "{}", an empty word and any word that begins with '0' all mean no separator, held as NUL.
    if (separator) o.separator = (strcmp(separator, "{}") == 0 || separator[0] == '0') ? '\0' : separator[0];
    return o;
}

// format_date_static of a record, at most 64 characters.
std::string formatted_date(const char* format, std::tm* tm) {
    const char* text = format_date_static(format, tm);
    return std::string(text, strnlen(text, 64));
}

int date_of_serial(yarelInterp* interp, char** argv, const DateOptions& o) {
    double value = kit::read_atof(argv[1]);
    double whole = std::trunc(value);
    // The whole part is compared, so any time on the last day is still in range: 2958465.75
    // passes. The negated form also turns NaN away, and the cast that follows depends on that.
    if (!(whole >= FIRST_SERIAL && whole <= LAST_SERIAL)) return range_failure(interp, argv[0], value);
    int32_t packed = day_number_to_date(static_cast<int32_t>(whole) + DAY_NUMBER_OFFSET);
    // Undoes the yyyymmdd packing: 20240315 gives 2024, 3 and 15.
    int32_t year = packed / 10000, month = packed / 100 % 100, day = packed % 100;
    ClockTime t = clock_time_of(value);
    if (!t.in_range()) return clock_time_failure(interp, argv[0], value, t);
    if (o.format) {
        int64_t seconds = day_serial_to_unix(value);
        std::tm tm{};
        // A moment past the 32-bit time range has no local time: nothing to
        // format.
        if (seconds > INT32_MAX || !platform_localtime32(static_cast<int32_t>(seconds), &tm)) {
            kit::set_result(interp, "");
        } else {
            kit::set_result(interp, formatted_date(o.format, &tm));
        }
        return YAREL_OK;
    }
    const char* name = month >= 1 && month <= 12 ? date_short_month_names[month - 1] : "";
    char sep = o.separator;
    char text[96];
    // -list is tested before the separator and so overrides it; it also puts blanks between the
    // clock parts, so that each part is a list element. The range check above holds the year to
    // four digits, which keeps every form well inside the buffer.
    if (o.longmonth && o.list) {
        if (o.notime) snprintf(text, sizeof text, "%4.4d %3.3s %2.2d", year, name, day);
        else snprintf(text, sizeof text, "%4.4d %3.3s %2.2d %2.2i %2.2i %2.2i", year, name, day, t.h, t.m, t.s);
    } else if (o.longmonth && sep) {
        if (o.notime) snprintf(text, sizeof text, "%4.4d%c%3.3s%c%2.2d", year, sep, name, sep, day);
        else snprintf(text, sizeof text, "%4.4d%c%3.3s%c%2.2d %2.2i:%2.2i:%2.2i", year, sep, name, sep, day, t.h, t.m, t.s);
    } else if (o.longmonth) {
        if (o.notime) snprintf(text, sizeof text, "%4.4d%3.3s%2.2d", year, name, day);
        else snprintf(text, sizeof text, "%4.4d%3.3s%2.2d %2.2i:%2.2i:%2.2i", year, name, day, t.h, t.m, t.s);
    } else if (o.list) {
        if (o.notime) snprintf(text, sizeof text, "%4.4d %2.2d %2.2d", year, month, day);
        else snprintf(text, sizeof text, "%4.4d %2.2d %2.2d %2.2i %2.2i %2.2i", year, month, day, t.h, t.m, t.s);
    } else if (sep) {
        if (o.notime) snprintf(text, sizeof text, "%4.4d%c%2.2d%c%2.2d", year, sep, month, sep, day);
        else snprintf(text, sizeof text, "%4.4d%c%2.2d%c%2.2d %2.2i:%2.2i:%2.2i", year, sep, month, sep, day, t.h, t.m, t.s);
    } else {
        if (o.notime) snprintf(text, sizeof text, "%4.4d%2.2d%2.2d", year, month, day);
        else snprintf(text, sizeof text, "%4.4d%2.2d%2.2d %2.2i:%2.2i:%2.2i", year, month, day, t.h, t.m, t.s);
    }
    kit::set_result(interp, text);
    return YAREL_OK;
}

// Today's year, month, day of the month or day of the year (leading zeros
// removed); false when none of those words is given.
bool date_part_of_today(yarelInterp* interp, int argc, char** argv) {
    // With several of these words the order of the tests decides, not the order on the command
    // line: -year wins over -day.
    const char* pattern = nullptr;
    if (kit::has_word(argc, argv, 1, "-year")) pattern = "%Y";
    else if (kit::has_word(argc, argv, 1, "-month")) pattern = "%m";
    else if (kit::has_word(argc, argv, 1, "-day")) pattern = "%d";
    else if (kit::has_word(argc, argv, 1, "-yday")) pattern = "%j";
    if (!pattern) return false;
    std::tm tm{};
    local_now(&tm);
    std::string text = strftime_text(pattern, tm);
    if (pattern[1] != 'Y') {
        // "07" becomes "7" and "045" becomes "45". A text of zeros alone becomes empty.
        size_t zeros = text.find_first_not_of('0');
        text = zeros == std::string::npos ? std::string() : text.substr(zeros);
    }
    kit::set_result(interp, text);
    return true;
}

int date_of_text(yarelInterp* interp, int argc, char** argv) {
    bool ctime = kit::has_word(argc, argv, 1, "-ctime");
    DateTimeText d = split_date_time(argv[1], argc > 2 ? argv[2] : nullptr);
    double serial = d.has_date ? parse_date_string(d.date.c_str()) : 0.0;
    // A date that cannot be parsed has no test of its own: it is refused here provided
    // DATE_PARSE_INVALID lies outside the range. A time without a date starts from serial 0, so
    // "06:00" ends as 0.2500000000.
    if (!(serial >= FIRST_SERIAL && serial <= LAST_SERIAL)) return range_failure(interp, argv[0], serial);
    if (d.has_time) {
        double fraction = parse_time_string(d.time.c_str());
        if (fraction == TIME_PARSE_INVALID)
            return kit::command_error(interp, "%s: %s time value in '%s'", argv[0], "Invalid", d.time.c_str());
        serial = add_time(serial, fraction, d.has_date && serial < 0);
    }
    if (ctime) {
        // Seconds beyond 32 bits come out as the most negative value: serial 60000 is 2974838400
        // seconds after the epoch and gives -2147483648.
        kit::set_result_int(interp, x86_int32((serial - DAY_SERIAL_EPOCH) * 86400.0));
    } else if (serial != std::trunc(serial)) {
        kit::set_result_real(interp, serial, "%.10f");
    } else {
        kit::set_result_int(interp, x86_int32(serial));
    }
    return YAREL_OK;
}

int yarelCommandDate(yarelInterp* interp, int argc, char** argv, void*) {
    DateOptions o = scan_date_options(argc, argv);
    if (o.plain == 0) {
        std::tm tm{};
        local_now(&tm);
        if (o.separator) kit::set_result(interp, with_separator(tm, "%Y", "%m", "%d", o.separator, true));
        else kit::set_result(interp, strftime_text("%Y%m%d", tm));
        return YAREL_OK;
    }
    // Numbers go first, then "now", then the words for a part of today; only what none of them
    // claims is parsed as a date text.
    if (is_decimal_number(argv[1])) return date_of_serial(interp, argv, o);
    if (kit::equals_nocase(argv[1], "now")) {
        if (o.format) {
            std::tm tm{};
            if (!local_now(&tm)) {
                kit::set_result(interp, "");
                return YAREL_OK;
            }
            kit::set_result(interp, formatted_date(o.format, &tm));
        } else {
            kit::set_result_real(interp, now_as_day_serial(), "%15.10f");
        }
        return YAREL_OK;
    }
    if (date_part_of_today(interp, argc, argv)) return YAREL_OK;
    return date_of_text(interp, argc, argv);
}

}  // namespace

void yarelSetTickSource(uint32_t (*source)()) {
    // A null source brings back the default tick counter. The kept value is cleared with it, so
    // that high bits gathered from one source do not carry into readings of another.
    tick_source = source ? source : tick_count_ms;
    ticks_kept = 0;
}

// The two numbers are the least and greatest argc, the command name included, with -1 for no upper
// limit. Handlers that read argv[1] to argv[3] unchecked depend on the minimum here, so lower it
// only together with the handler. The null row ends the table.
const yarelCommandSpec yarelDateCommands[] = {
    {"ctime_to_double", yarelCommandCtimeToDouble, 2, 2},
    {"date", yarelCommandDate, 1, -1},
    {"date_to_ctime", yarelCommandDateToCtime, 2, -1},
    {"dateserial", yarelCommandDateserial, 1, -1},
    {"day_of_week", yarelCommandDayOfWeek, 4, -1},
    {"double_to_ctime", yarelCommandDoubleToCtime, 2, 2},
    {"is_date", yarelCommandIsDate, 1, -1},
    {"is_dst", yarelCommandIsDst, 1, -1},
    {"is_leapyear", yarelCommandIsLeapyear, 2, -1},
    {"iso_to_double", yarelCommandIsoToDouble, 2, -1},
    {"now", yarelCommandNow, 1, -1},
    {"ticks", yarelCommandTicks, 1, -1},
    {"time", yarelCommandTime, 1, -1},
    {"timer", yarelCommandTimer, 1, -1},
    {nullptr, nullptr},
};
