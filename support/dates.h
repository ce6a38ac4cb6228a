// Calendar arithmetic: leap years with a switch year, day numbers and day
// serials, parsers for date and time texts, the day of the week, the ISO
// week, ordinal suffixes, and conversions between the program's 32-bit
// epoch seconds and day serials.
//
// Day serial: a double whose integer part counts days from 1899-12-30
// (1970-01-01 is 25569) and whose fraction is the time of day. Day number:
// day serial + 693959 (0001-01-01 is 366). Packed date: yyyymmdd.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"

// Invalid results of the parsers.
constexpr double DATE_PARSE_INVALID = 9999999.0;
constexpr double TIME_PARSE_INVALID = -1.0;
// Day serial of 1970-01-01, and the offset from day serials to day numbers.
constexpr int32_t DAY_SERIAL_EPOCH = 25569;
constexpr int32_t DAY_NUMBER_OFFSET = 693959;
// The switch year every caller passes to is_leap_year.
constexpr int LEAP_SWITCH_YEAR = 1582;

// Name tables: Sunday first; January first; February has 28 days.
extern const char* const date_day_names[7];
extern const char* const date_short_day_names[7];
extern const char* const date_month_names[12];
extern const char* const date_short_month_names[12];
extern const int date_month_lengths[12];

// 1 or 0: Gregorian from switch_year on, every fourth year but centuries
// from 8 to switch_year, a fixed list of early years below 8.
int16_t is_leap_year(int year, int switch_year);

// 1-12 when the first three letters are a short month name (any case).
int month_from_name(const char* text);
// The same; 0 also for null and texts shorter than 3 characters.
int month_number_from_name(const char* text);

// "st", "nd", "rd" or "th" for a day of the month.
const char* day_ordinal_suffix(int day);
// The 2-character suffix of n into out (3 bytes); n <= 0 leaves out as it is.
char* ordinal_suffix(int n, char* out);
char* ordinal_suffix_static(int n);

// Day number of a packed date; 0 when invalid. The day is not checked
// against the month's length.
int32_t date_to_day_number(int32_t packed);
// Packed date of a day number; 0 outside 366..3652424.
int32_t day_number_to_date(int32_t day_number);

// mktime of the record read with its local clock time as given, whether
// or not daylight time applies; the record afterwards shows that moment in
// local time. -1 when not representable.
int32_t mktime_adjusted(std::tm* tm);

// The record of a wall-clock time (daylight flag 0); returns a copy.
std::tm systemtime_to_tm(const system_time* st, std::tm* tm);

// The local year now; 0 when the clock cannot be read.
int current_year();

// "Mar 15 2024" -> "2024/Mar/15" as a new heap string; null for null or "".
char* build_date_to_ymd(const char* text);

// The local wall-clock time now read as standard time.
int32_t local_now_time_t();
// local_now_time_t() / 86400 + 25569.
double now_as_day_serial();

// ISO 8601 week (1-53) of the record's year and day of the year.
int iso_week_number(const std::tm* tm);

// (serial - 25569) * 86400 truncated; 0 for serials up to 25569.
int64_t day_serial_to_unix(double serial);
// seconds / 86400 + 25569.
double unix_to_day_serial(double seconds);
// (hours * 3600 + minutes * 60 + seconds) / 86400.
double hms_to_day_fraction(int hours, int minutes, int seconds);

// At most 9 digits and colons, not beginning with a colon, one or two colons.
int16_t is_time_string(const char* text);
// "hh:mm" or "hh:mm:ss" as a day fraction; -1 when invalid.
double parse_time_string(const char* text);
// "yyyy-mm-dd", "yyyy/mm/dd", "yyyymmdd", "yyyy/Mon/dd", "dd/mm/yyyy",
// "dd-Mon-yyyy" and the like as a whole-day serial; 9999999 when invalid.
double parse_date_string(const char* text);

// Local broken-down time of a serial from 25569 to 49710 (1970-01-01 to
// 2036-02-07) in one static record; null outside. plain set: the clock
// time is read through mktime with the daylight flag open; otherwise
// through mktime_adjusted.
std::tm* day_serial_to_tm(double serial, int16_t plain);
// The 32-bit moment of day_serial_to_tm(serial, 0) read as standard time;
// -1 out of range.
int32_t day_serial_to_time_t(double serial);

// Day of the week (0 Sunday .. 6 Saturday) of day0 = day - 1, month0 =
// month - 1 and the year.
int calc_day_of_week(int day0, int month0, int year);
