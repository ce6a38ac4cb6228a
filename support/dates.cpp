// Calendar arithmetic and conversions between day serials and epoch seconds.
#include "support/dates.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "platform/time_zone.h"
#include "support/heap_strings.h"
#include "support/numbers.h"
#include "support/strings.h"
#include "support/support_state.h"

// Converts between packed dates, day numbers, day serials, C time records and 32-bit epoch
// seconds, and parses date and time texts. Calendar dates use integer arithmetic alone: the date
// parser builds a packed yyyymmdd value, date_to_day_number counts its days, and a fixed offset
// turns the count into a serial. Conversions to moments go through the platform's mktime and local
// time instead, so they depend on the time zone, and mktime_adjusted takes the daylight shift back
// out. day_serial_to_tm and ordinal_suffix_static return pointers into shared scratch state, which
// a later call overwrites.
const char* const date_day_names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const date_short_day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const date_month_names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
const char* const date_short_month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const int date_month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

constexpr int32_t FIRST_DAY_NUMBER = 366;       // 0001-01-01
constexpr int32_t LAST_DAY_NUMBER = 3652424;    // 9999-12-31
// The span from serial 25569 is 24141 days, or 2085782400 seconds, which leaves room below
// INT32_MAX for the time of day and the zone offset.
constexpr int32_t LAST_TM_SERIAL = 49710;       // 2036-02-07

int year_length(int year) { return is_leap_year(year, LEAP_SWITCH_YEAR) ? 366 : 365; }

// Seconds of the day in a record, as the record says (not normalised).
int64_t seconds_of_day(const std::tm* tm) {
    return int64_t(tm->tm_hour) * 3600 + int64_t(tm->tm_min) * 60 + int64_t(tm->tm_sec);
}

// Empty fields are dropped, so neighbouring separators act as one and a trailing one adds nothing:
// "12:" gives one field, which parse_time_string then refuses.
std::vector<std::string> split_dropping_empty(const std::string& text, char sep) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// The characters are checked before the conversion, so on failure *value keeps what it held.
bool numeric_field(const std::string& field, int32_t* value) {
    if (!is_number_chars(field.c_str())) return false;
    *value = yarel_atol(field.c_str());
    return true;
}

}  // namespace

int16_t is_leap_year(int year, int switch_year) {
    if (year >= switch_year) return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 1 : 0;
    if (year >= 8) return (year % 4 == 0 && year % 100 != 0) ? 1 : 0;
    // The list ends at -9 and the rule above starts at 8, so no year from -8 to 7 is a leap year.
    static const int early[] = {-45, -42, -39, -36, -33, -30, -27, -21, -18, -15, -12, -9};
    for (int y : early)
        if (y == year) return 1;
    return 0;
}

int month_from_name(const char* text) {
    if (!text) return 0;
    for (int m = 0; m < 12; ++m) {
        const char* name = date_short_month_names[m];
        // The test of text[i] stops at the terminator, so a text shorter than three characters is
        // not read past its end and cannot match.
        int i = 0;
        while (i < 3 && text[i] && to_lower_ascii(text[i]) == to_lower_ascii(name[i])) ++i;
        if (i == 3) return m + 1;
    }
    return 0;
}

int month_number_from_name(const char* text) {
    if (!text || std::strlen(text) < 3) return 0;
    return month_from_name(text);
}

const char* day_ordinal_suffix(int day) {
    // Widened before negating, because -INT_MIN does not fit in an int.
    long long d = day < 0 ? -(long long)day : day;
    if (d >= 10 && d <= 20) return "th";
    switch (d % 10) {
        case 1: return "st";
        case 2: return "nd";
        case 3: return "rd";
        default: return "th";
    }
}

char* ordinal_suffix(int n, char* out) {
    // The buffer is not even terminated in this case, so the caller must have put something valid
    // there beforehand.
    if (!out || n <= 0) return out;
    const char* suffix = "th";
    int last = n % 10;
    if (n <= 3 || n > 20) {
        if (last == 1)
            suffix = "st";
        else if (last == 2)
            suffix = "nd";
        else if (last == 3)
            suffix = "rd";
    }
    out[0] = suffix[0];
    out[1] = suffix[1];
    out[2] = 0;
    return out;
}

// The result lies in one shared buffer: it lasts until the next call, and for n <= 0 it still
// holds what an earlier call left.
char* ordinal_suffix_static(int n) {
    char (&buffer)[3] = supportState.scratch.ordinal_suffix;
    return ordinal_suffix(n, buffer);
}

int32_t date_to_day_number(int32_t packed) {
    if (packed == 0) return 0;
    // 20240301 splits into year 2024, month 3 and day 1.
    int32_t year = packed / 10000, month = packed / 100 % 100, day = packed % 100;
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // For 20240301 this starts at 1 + 365 * 2024 = 738761. January and February add 59, the leap
    // day 1, and the leap days of earlier years 505 - 20 + 5 = 490, giving 739311.
    int64_t n = day + int64_t(365) * year;
    for (int m = 0; m < month - 1; ++m) n += date_month_lengths[m];
    if (month > 2 && is_leap_year(year, LEAP_SWITCH_YEAR)) n += 1;
    // Only completed years count here; the leap day of the year itself was added above, and only
    // for dates after February.
    int64_t p = year - 1;
    n += p / 4 - p / 100 + p / 400;
    return int32_t(n);
}

int32_t day_number_to_date(int32_t n) {
    if (n < FIRST_DAY_NUMBER || n > LAST_DAY_NUMBER) return 0;
    // Starts from the first year of a 1461-day block. For 739311 the block number is 506, so year
    // is 2024 and rest is 45; the two corrections below add 1 and 20 - 5, and day 61 of 2024 is 1
    // March.
    int32_t year = 4 * (n / 1461);
    int32_t rest = n % 1461;
    if (!(year % 100 == 0 && !is_leap_year(year, LEAP_SWITCH_YEAR))) rest += 1;
    rest += n / 36525 - n / 146100;
    // The century correction can push rest beyond the block, so four steps may be needed:
    // 1900-01-01 (693961) starts as day 1462 of 1896 and reaches day 1 of 1900 after the fourth.
    for (int i = 0; i < 4 && rest > year_length(year); ++i) {
        rest -= year_length(year);
        ++year;
    }
    int32_t month = 1;
    for (; month < 12; ++month) {
        int len = date_month_lengths[month - 1] + ((month == 2 && is_leap_year(year, LEAP_SWITCH_YEAR)) ? 1 : 0);
        if (rest <= len) break;
        rest -= len;
    }
    return year * 10000 + month * 100 + rest;
}

int32_t mktime_adjusted(std::tm* tm) {
    if (!tm) return -1;
    tm->tm_isdst = 0;
    // Must be read before the mktime call, which normalises the record and may move its hour.
    int64_t noted = seconds_of_day(tm);
    int32_t moment = platform_mktime32(tm);
    if (moment == -1) return -1;
    // The clock shift that reading the time as standard time introduced,
    // taken within one day so that a shift across midnight counts as the
    // hour it is, not as a day.
    int64_t shift = (noted - seconds_of_day(tm)) % 86400;
    // With daylight time in force, 23:30 comes back as 00:30: 84600 - 1800 = 82800, which folds to
    // -3600. Subtracting that hour from the moment makes the clock show 23:30 again.
    if (shift > 43200) shift -= 86400;
    if (shift <= -43200) shift += 86400;
    int64_t adjusted = int64_t(moment) + shift;
    // Negative results are refused as well, which keeps -1 free as the failure value.
    if (adjusted < 0 || adjusted > INT32_MAX) return -1;
    platform_localtime32(int32_t(adjusted), tm);
    return int32_t(adjusted);
}

std::tm systemtime_to_tm(const system_time* st, std::tm* tm) {
    // tm_yday stays 0 here, so the record has to pass through mktime before iso_week_number can
    // use it. A null st gives an all-zero record.
    std::tm record{};
    if (st) {
        record.tm_year = int(st->year) - 1900;
        record.tm_mon = int(st->month) - 1;
        record.tm_mday = st->day;
        record.tm_hour = st->hour;
        record.tm_min = st->minute;
        record.tm_sec = st->second;
        record.tm_wday = st->day_of_week;
        record.tm_isdst = 0;
    }
    if (tm) *tm = record;
    return record;
}

int current_year() {
    int32_t now = platform_time32();
    std::tm local;
    if (now == -1 || !platform_localtime32(now, &local)) return 0;
    return local.tm_year + 1900;
}

char* build_date_to_ymd(const char* text) {
    if (!text || !*text) return nullptr;
    size_t len = std::strlen(text);
    // The offsets are fixed: month at 0, day at 4, year at 7. Parts missing from a short text
    // become an empty year or day 00, so "Mar" gives "/Mar/00".
    std::string result = len > 7 ? std::string(text + 7) : std::string();
    result += '/';
    result.append(text, len < 3 ? len : 3);
    result += '/';
    char day[16];
    std::snprintf(day, sizeof day, "%02i", len > 4 ? yarel_atoi(text + 4) : 0);
    result += day;
    char* copy = nullptr;
    return strcat_dynamic(&copy, result.c_str(), 0);
}

// While daylight time applies, the result lies ahead of the true moment by the daylight shift.
// day_serial_to_time_t ends with the same reading, so the two results can be compared.
int32_t local_now_time_t() {
    system_time now;
    get_local_time(&now);
    std::tm record;
    systemtime_to_tm(&now, &record);
    record.tm_isdst = 0;
    return platform_mktime32(&record);
}

double now_as_day_serial() { return double(local_now_time_t()) / 86400.0 + DAY_SERIAL_EPOCH; }

int iso_week_number(const std::tm* tm) {
    if (!tm) return 0;
    // 64-bit arithmetic: a record's year and day may hold any int.
    int64_t year = int64_t(tm->tm_year) + 1900;
    int64_t p = year - 1, yy = p % 100, c = p - yy;
    // Weekday of 1 January, 1 for Monday to 7 for Sunday. For 2021, yy is 20 and the century term
    // 0, so 1 + (20 + 5) % 7 = 5, a Friday.
    int64_t jan1 = 1 + ((((c / 100) % 4) * 5) + yy + yy / 4) % 7;
    int64_t k = int64_t(tm->tm_yday) + 1;
    int64_t dow = 1 + (k + jan1 - 2) % 7;
    int y = int(year);
    // Days before the first Monday belong to the previous year's last week when 1 January falls
    // after Thursday. 2021-01-01 has k = 1 and jan1 = 5, which gives week 53.
    if (k <= 8 - jan1 && jan1 > 4)
        return (jan1 == 5 || (jan1 == 6 && is_leap_year(y - 1, LEAP_SWITCH_YEAR))) ? 53 : 52;
    // Fewer days remain in the year than lead up to this week's Thursday, so the week belongs to
    // the next year. 2024-12-30 is a Monday with one day left, and 1 < 3 gives week 1.
    if (year_length(y) - k < 4 - dow) return 1;
    int64_t week = (k + (7 - dow) + (jan1 - 1)) / 7;
    return int(jan1 > 4 ? week - 1 : week);
}

int64_t day_serial_to_unix(double serial) {
    // Written as a negated comparison so that NaN also ends here and is not cast to an integer.
    if (!(serial > DAY_SERIAL_EPOCH)) return 0;
    double seconds = (serial - DAY_SERIAL_EPOCH) * 86400.0;
    // Converting a double beyond the int64_t range is undefined, so large values are clamped
    // first.
    if (seconds >= 9.2e18) return INT64_MAX;
    return int64_t(seconds);
}

double unix_to_day_serial(double seconds) { return seconds / 86400.0 + DAY_SERIAL_EPOCH; }

double hms_to_day_fraction(int hours, int minutes, int seconds) {
    return (double(hours) * 3600.0 + double(minutes) * 60.0 + double(seconds)) / 86400.0;
}

int16_t is_time_string(const char* text) {
    if (!text || !*text || text[0] == ':') return 0;
    size_t len = std::strlen(text);
    if (len > 9) return 0;
    int colons = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == ':')
            ++colons;
        else if (*p < '0' || *p > '9')
            return 0;
    }
    return (colons == 1 || colons == 2) ? 1 : 0;
}

double parse_time_string(const char* text) {
    if (!is_time_string(text)) return TIME_PARSE_INVALID;
    std::vector<std::string> fields = split_dropping_empty(text, ':');
    if (fields.size() < 2 || fields.size() > 3) return TIME_PARSE_INVALID;
    int32_t hours = yarel_atol(fields[0].c_str());
    int32_t minutes = yarel_atol(fields[1].c_str());
    int32_t seconds = fields.size() > 2 ? yarel_atol(fields[2].c_str()) : 0;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return TIME_PARSE_INVALID;
    return hms_to_day_fraction(hours, minutes, seconds);
}

double parse_date_string(const char* text) {
    if (!text) return DATE_PARSE_INVALID;
    std::string date(text);
    // Exactly eight characters without a separator are taken as yyyymmdd: "20240301" becomes
    // "2024-03-01" and joins the common path.
    if (date.find('/') == std::string::npos && date.find('-') == std::string::npos && date.size() == 8)
        date = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
    std::vector<std::string> fields = split_dropping_empty(date, '/');
    if (fields.size() < 2) fields = split_dropping_empty(date, '-');
    if (fields.size() < 3) return DATE_PARSE_INVALID;
    const std::string &a = fields[0], &b = fields[1], &c = fields[2];
    int32_t year = 0, month = 0, day = 0;
    bool ok = false;
    auto short_field = [](const std::string& f) { return f.size() == 1 || f.size() == 2; };
    // The field lengths choose the order: a four-character first field means year first, otherwise
    // the day comes first. "01/02/2024" is therefore 1 February.
    if (a.size() == 4 && short_field(b) && short_field(c)) {
        ok = numeric_field(a, &year) && numeric_field(b, &month) && numeric_field(c, &day);
    } else if (a.size() == 4 && b.size() == 3 && short_field(c)) {
        month = month_number_from_name(b.c_str());
        ok = numeric_field(a, &year) && numeric_field(c, &day);
    } else if (short_field(a) && short_field(b) && c.size() == 4) {
        ok = numeric_field(a, &day) && numeric_field(b, &month) && numeric_field(c, &year);
    } else if (short_field(a) && b.size() == 3 && c.size() == 4) {
        month = month_number_from_name(b.c_str());
        ok = numeric_field(a, &day) && numeric_field(c, &year);
    }
    // The day is checked against 31, not the month's length, so 31 February 2024 runs on to the
    // serial of 2 March.
    if (!ok || month < 1 || month > 12 || day < 1 || day > 31) return DATE_PARSE_INVALID;
    int32_t number = date_to_day_number(year * 10000 + month * 100 + day);
    if (number == 0) return DATE_PARSE_INVALID;
    // For 1 March 2024 this is 739311 - 693959 = 45352. The largest valid result is 2958465, so
    // the invalid marker cannot be mistaken for a date.
    return double(number - DAY_NUMBER_OFFSET);
}

std::tm* day_serial_to_tm(double serial, int16_t plain) {
    std::tm& result = supportState.scratch.day_serial_tm;
    if (!std::isfinite(serial)) return nullptr;
    double whole = std::trunc(serial);
    if (whole < DAY_SERIAL_EPOCH || whole > LAST_TM_SERIAL) return nullptr;
    // The time of day in whole seconds, rounded up as the system does, but
    // a value within a hundredth of a second of a whole second is that
    // second: serials made from whole seconds carry rounding noise.
    double exact = (serial - whole) * 86400.0;
    double nearest = std::round(exact);
    int64_t seconds = std::fabs(exact - nearest) < 0.01 ? int64_t(nearest) : int64_t(std::ceil(exact));
    platform_tzset();
    std::tm record{};
    int32_t now = platform_time32();
    if (now != -1) platform_localtime32(now, &record);
    record.tm_sec = int(seconds % 60);
    record.tm_min = int(seconds / 60 % 60);
    // May be 24 when the fraction rounds up to a whole day; mktime then carries it into the next
    // day.
    record.tm_hour = int(seconds / 3600);
    record.tm_year = 70;
    record.tm_mon = 0;
    // The whole day count goes in as a day of January 1970, and mktime works out month and year:
    // serial 45352 becomes day 19784.
    record.tm_mday = int(whole) - DAY_SERIAL_EPOCH + 1;
    record.tm_isdst = -1;
    int32_t moment = plain ? platform_mktime32(&record) : mktime_adjusted(&record);
    if (moment == -1) return nullptr;
    // The shared record is written only on success, so a failed call leaves the previous result in
    // place.
    result = record;
    return &result;
}

int32_t day_serial_to_time_t(double serial) {
    std::tm* record = day_serial_to_tm(serial, 0);
    if (!record) return -1;
    // Works on a copy because mktime may change the record, and the shared one should keep the
    // time day_serial_to_tm produced.
    std::tm copy = *record;
    copy.tm_isdst = 0;
    return platform_mktime32(&copy);
}

int calc_day_of_week(int day0, int month0, int year) {
    static const int month_keys[12] = {0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    if (month0 < 0 || month0 > 11) return -1;
    int yy = year % 100;
    if (yy < 0) yy = -yy;
    int century = 0;
    if (year >= 4000) {
        century = 6;
    } else if (year >= 1000) {
        static const int keys[4] = {6, 4, 2, 0};
        century = keys[(year / 100) % 4];
    }
    // For 1 March 2024: 0 + 3 + 6 + (24 + 6) % 7 = 11, and the last return gives 12 % 7 = 5,
    // Friday.
    int64_t r = int64_t(day0) + month_keys[month0] + century + (yy + yy / 4) % 7;
    // January and February of a leap year come before the leap day already counted in yy / 4, so
    // they go without the extra 1. The second modulo keeps a negative day0 within 0 to 6.
    if (month0 <= 1 && is_leap_year(year, LEAP_SWITCH_YEAR)) return int(((r % 7) + 7) % 7);
    return int((((r + 1) % 7) + 7) % 7);
}
