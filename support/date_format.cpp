// Date and time texts: format codes and "$"-macros.
#include "support/date_format.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process_paths.h"
#include "platform/time_zone.h"
#include "support/dates.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

// An index into a name table, kept inside it whatever the record holds.
int wrap(int value, int n) { return ((value % n) + n) % n; }

// value in decimal, with at least digits digits (0: as it comes).
std::string format_int(long long value, int digits = 0) {
    // Width and precision both take digits, so the precision supplies the leading zeros: 7 with 2
    // digits gives "07". A longer value is not cut, and a minus sign comes on top of the digits.
    // With digits 0 the precision is 1, so that zero still prints as "0".
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*lli", digits, digits > 0 ? digits : 1, value);
    return buffer;
}

std::string two_digits(long long value) { return format_int(value, 2); }

// The daylight offset text of the codes O and $O.
std::string daylight_offset_text(const platform_daylight_info& daylight) {
    // The offset comes from bias_minutes, whose sign is opposite to the printed one: a bias of -60
    // gives ahead = 60 and the text "+0100".
    if (!daylight.in_effect) return "+0000";
    int32_t ahead = -daylight.bias_minutes;
    char buffer[32];
    int minutes = ahead % 60;
    // The remainder takes the sign of ahead, so it is made positive and only the hours carry the
    // sign: -210 splits into -3 and -30 and prints "-0330".
    if (minutes < 0) minutes = -minutes;
    std::snprintf(buffer, sizeof buffer, "%+2.2i%2.2i", int(ahead / 60), minutes);
    return buffer;
}

long long full_year(const std::tm* tm) { return (long long)tm->tm_year + 1900; }

// The expansion of one format code; false when the letter is no code (or
// names a zone fact the C library does not have).
bool expand_code(char code, std::tm* tm, const platform_daylight_info& daylight, std::string* out) {
    const long long year = full_year(tm);
    const int hour = tm->tm_hour;
    const char* zone = platform_standard_zone_name();
    switch (code) {
        case 'd': *out = two_digits(tm->tm_mday); return true;
        case 'j': *out = std::to_string(tm->tm_mday); return true;
        case 'D': *out = date_short_day_names[wrap(tm->tm_wday, 7)]; return true;
        case 'l': *out = date_day_names[wrap(tm->tm_wday, 7)]; return true;
        // tm_wday counts from Sunday as 0; this code runs from Monday 1 to Sunday 7.
        case 'N': *out = std::to_string(tm->tm_wday == 0 ? 7 : tm->tm_wday); return true;
        case 'w': *out = std::to_string(tm->tm_wday); return true;
        case 'S': *out = day_ordinal_suffix(tm->tm_mday); return true;
        // Zero-based, so 1 January gives 0, unlike "$yearday" in expand_date_macros, which adds 1.
        case 'z': *out = std::to_string(tm->tm_yday); return true;
        case 'W': *out = std::to_string(iso_week_number(tm)); return true;
        case 'F': *out = date_month_names[wrap(tm->tm_mon, 12)]; return true;
        case 'M': *out = date_short_month_names[wrap(tm->tm_mon, 12)]; return true;
        case 'm': *out = two_digits((long long)tm->tm_mon + 1); return true;
        case 'n': *out = std::to_string((long long)tm->tm_mon + 1); return true;
        case 't': *out = std::to_string(date_month_lengths[wrap(tm->tm_mon, 12)]); return true;
        case 'L': *out = is_leap_year(int(year), LEAP_SWITCH_YEAR) ? "1" : "0"; return true;
        case 'Y': *out = format_int(year, 4); return true;
        case 'y':
        case 'o': *out = two_digits(year >= 2000 ? year % 2000 : year % 1900); return true;
        case 'a': *out = hour >= 12 ? "pm" : "am"; return true;
        case 'A': *out = hour >= 12 ? "PM" : "AM"; return true;
        case 'g': *out = std::to_string(hour % 12); return true;
        case 'h': *out = two_digits(hour % 12); return true;
        case 'G':
        case 'H': *out = two_digits(hour); return true;
        case 'i': *out = two_digits(tm->tm_min); return true;
        case 's': *out = two_digits(tm->tm_sec); return true;
        case 'B': *out = "0"; return true;
        case 'U': {
            // This writes to the caller's struct: tm_isdst remains 0 after the call, and the
            // fields are converted as standard time.
            tm->tm_isdst = 0;
            *out = format_int(platform_mktime32(tm));
            return true;
        }
        case 'e':
            if (!*zone) return false;
            *out = zone;
            return true;
        case 'T':
            if (!*zone) return false;
            *out = std::string(zone).substr(0, 3);
            return true;
        case 'I':
            if (!*zone) return false;
            *out = daylight.in_effect ? "1" : "0";
            return true;
        case 'O': *out = daylight_offset_text(daylight); return true;
        case 'P': {
            // The value counts seconds west of Greenwich, so the hours are negated for printing.
            // For -19800 the minutes are -1800 / 60 = -30, made positive, and the hours are 19800
            // / 3600 = 5, giving "+05:30".
            int32_t west = platform_timezone_seconds_west();
            int minutes = (west % 3600) / 60;
            if (minutes < 0) minutes = -minutes;
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%+2.2i:%2.2i", int(-west / 3600), minutes);
            *out = buffer;
            return true;
        }
        case 'Z': *out = format_int(platform_timezone_seconds_west()); return true;
        default: return false;
    }
}

// Case-insensitive search from pos; npos when absent.
size_t find_nocase(const std::string& text, const char* find, size_t pos) {
    size_t n = std::strlen(find);
    // An empty search text counts as absent; otherwise it would match at every position and
    // replace_every could loop without end.
    if (n == 0) return std::string::npos;
    // The test adds n to i instead of subtracting it from the size, which would wrap round for a
    // text shorter than find.
    for (size_t i = pos; i + n <= text.size(); ++i) {
        size_t k = 0;
        while (k < n && to_lower_ascii(text[i + k]) == to_lower_ascii(find[k])) ++k;
        if (k == n) return i;
    }
    return std::string::npos;
}

// Replaces every case-insensitive occurrence of find, going on after each
// inserted text (which is not searched again).
void replace_every(std::string& text, const char* find, const std::string& repl) {
    size_t n = std::strlen(find);
    for (size_t at = find_nocase(text, find, 0); at != std::string::npos;
         at = find_nocase(text, find, at + repl.size())) {
        text.replace(at, n, repl);
    }
}

// The exact spelling wins; the case-insensitive lookup is only a fallback. The returned pointer is
// not a copy, so the caller takes the text over at once.
const char* environment_value(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value) value = platform_getenv_nocase(name.c_str());
    return value;
}

// Replaces each "$env.NAME" by the variable's value. Blanks and dots belong to the name, because
// only a tab, a line end or one of < > | ^ & ends it: in "$env.HOME dir" the name is "HOME dir".
// The counter bounds the work at 20000 references.
void expand_environment_references(std::string& text) {
    static const char* const reference = "$env.";
    const size_t ref_len = std::strlen(reference);
    size_t at = find_nocase(text, reference, 0);
    for (int handled = 0; at != std::string::npos && handled < 20000; ++handled) {
        size_t name_start = at + ref_len;
        size_t name_end = text.find_first_of("\t\r\n<>|^&", name_start);
        if (name_end == std::string::npos) name_end = text.size();
        std::string name = text.substr(name_start, name_end - name_start);
        // A name this long is left in the text as it stands, and the search goes on behind it.
        if (name.size() >= 255) {
            at = find_nocase(text, reference, name_end);
            continue;
        }
        std::string value;
        if (name.empty()) {
            value = "$env-error";
        } else {
            const char* found = environment_value(name);
            // A variable that is set but empty is reported like one that does not exist.
            value = (found && *found) ? found : "$env-missing";
        }
        text.replace(at, name_end - at, value);
        // Continuing behind the value keeps a variable that contains "$env." from being expanded
        // again, which could otherwise repeat itself.
        at = find_nocase(text, reference, at + value.size());
    }
}

std::string suffix_text(int n) {
    char suffix[3] = {'x', 'x', 0};
    ordinal_suffix(n, suffix);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%2s", suffix);
    return buffer;
}

}  // namespace

// out needs at least DATE_FORMAT_MAX + 1 bytes, since a format of full length without codes is
// copied unchanged. It is emptied before fmt is read, so the two must be different buffers. A
// missing, empty or overlong format, or a null tm, leaves an empty string.
char* format_date(const char* fmt, char* out, std::tm* tm) {
    if (!out) return out;
    out[0] = 0;
    if (!fmt || !*fmt || !tm || std::strlen(fmt) > size_t(DATE_FORMAT_MAX)) return out;
    std::string text(fmt);
    static const struct {
        char letter;
        const char* expansion;
    } macros[] = {{'r', "D, d M Y H:i:s O"}, {'c', "Y-m-d\\TH:i:sO"}, {'C', "D M d H:i:s Y"}};
    // At most one of these letters is expanded, and once only, because the loop breaks at the
    // first table entry found. An expansion that would be too long is dropped; the letter then
    // passes through as plain text, since expand_code has no case for it. The backslash in the
    // second expansion keeps its T from being read as the zone code.
    for (const auto& macro : macros) {
        if (text.find(macro.letter) == std::string::npos) continue;
        size_t at = text.find_first_of(std::string{to_lower_ascii(macro.letter), to_upper_ascii(macro.letter)});
        std::string expanded = text;
        expanded.replace(at, 1, macro.expansion);
        if (expanded.size() <= size_t(DATE_FORMAT_MAX)) text = expanded;
        break;
    }
    platform_tzset();
    // Read once before the loop, so that all codes of one format use the same daylight facts.
    const platform_daylight_info daylight = platform_daylight_now();
    constexpr size_t fits = DATE_FORMAT_MAX - 1;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\\') {
            // A backslash at the very end has nothing to protect and stays in the text.
            if (i + 1 >= text.size()) break;
            // Removing the backslash moves the protected character to i, and the increment then
            // steps over it: "\Y" comes out as "Y" and not as the year.
            text.erase(i, 1);
            ++i;
            continue;
        }
        std::string expansion;
        // The sum is the length after the letter is swapped for its expansion. If that exceeds the
        // limit, the letter stays and later, shorter expansions may still fit.
        if (expand_code(c, tm, daylight, &expansion) && text.size() - 1 + expansion.size() <= fits) {
            text.replace(i, 1, expansion);
            // Stepping over the inserted text matters because it contains code letters itself,
            // such as the d and a in "Monday".
            i += expansion.size();
        } else {
            ++i;
        }
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// Breaks the time down in UTC, not local time. A null or unconvertible time gives an empty string.
char* format_date_from_time(const char* fmt, char* out, const int32_t* t) {
    if (!out) return out;
    out[0] = 0;
    std::tm utc;
    if (!t || !platform_gmtime32(*t, &utc)) return out;
    return format_date(fmt, out, &utc);
}

char* format_date_va(const char* fmt, char* out, int32_t t) { return format_date_from_time(fmt, out, &t); }

// The result lives in one shared scratch buffer and is overwritten by the next call, so copy it to
// keep it. An earlier result must not be passed back as fmt, because format_date clears the buffer
// first.
char* format_date_static(const char* fmt, std::tm* tm) {
    char (&buffer)[DATE_FORMAT_BUFFER_SIZE] = supportState.scratch.date_format;
    return format_date(fmt, buffer, tm);
}

// "%W" counts weeks from Monday and gives 00 for the days before the year's first Monday. Adding 1
// makes those days week 1 and frees 0 to mean failure. 1 January 2024, a Monday, gives "01" and so
// week 2.
int week_of_year(const std::tm* tm) {
    if (!tm) return 0;
    char buffer[16];
    if (std::strftime(buffer, sizeof buffer, "%W", tm) == 0) return 0;
    return std::atoi(buffer) + 1;
}

// *s must be a block from malloc or realloc, since it is resized here; after success only the new
// pointer in *s is valid. Macros are replaced one name at a time over the whole text, so the order
// of the calls decides the result.
char* expand_date_macros(char** s, std::tm* tm) {
    if (!s || !*s || !**s || !tm) return s ? *s : nullptr;
    std::string text(*s);
    // Runs first, so macros inside a variable's value are expanded by the steps below.
    expand_environment_references(text);
    replace_every(text, "$exename", "Yarel");
    const long long year = (long long)tm->tm_year + 1900;
    const long long day = tm->tm_mday, month = (long long)tm->tm_mon + 1;
    char buffer[64];
    auto replace = [&](const char* macro, const std::string& value) { replace_every(text, macro, value); };
    // A macro must come before any other whose name begins it. If "$year" ran first, "$yearday"
    // would turn into "$yyyyday" and the day number would be lost.
    replace("$yearday", std::to_string((long long)tm->tm_yday + 1));
    // These expansions are made of other macros and rely on the replacements further down. On 5
    // March 2024 "$isodate" becomes "$yyyy$mm$dd" here and ends as "20240305".
    replace("$fulldate", "$dddd, $d$ordday $mmmm $yyyy");
    replace("$r", "$ddd, $d$ordday $mmm $yyyy $hh:$ii:$ss $O");
    replace("$usdate", "$mm-$dd-$yyyy");
    replace("$ukdate", "$dd-$mm-$yyyy");
    replace("$date", "$dd-$mm-$yyyy");
    replace("$isodate", "$yyyy$mm$dd");
    replace("$year", "$yyyy");
    replace("$day", "$dddd");
    replace("$hhmmss", "$hh:$ii:$ss");
    replace("$time", "$hh:$ii:$ss");
    // The three numeric forms are filled in whole, with hyphens, before "$yyyy", "$mm" and "$dd"
    // can take their first letters: "$yyyymmdd" gives "2024-03-05".
    std::snprintf(buffer, sizeof buffer, "%4.4lli-%2.2lli-%2.2lli", year, month, day);
    replace("$yyyymmdd", buffer);
    std::snprintf(buffer, sizeof buffer, "%2.2lli-%2.2lli-%4.4lli", month, day, year);
    replace("$mmddyyyy", buffer);
    std::snprintf(buffer, sizeof buffer, "%2.2lli-%2.2lli-%4.4lli", day, month, year);
    replace("$ddmmyyyy", buffer);
    replace("$ordday", suffix_text(tm->tm_mday));
    // From here each family runs from the longest name to the shortest. The shortest match any
    // text they begin, so on the 5th "$data" becomes "5ata".
    replace("$dddd", date_day_names[wrap(tm->tm_wday, 7)]);
    replace("$ddd", date_short_day_names[wrap(tm->tm_wday, 7)]);
    replace("$dd", two_digits(day));
    replace("$d", std::to_string(day));
    replace("$mmmm", date_month_names[wrap(tm->tm_mon, 12)]);
    replace("$mmm", date_short_month_names[wrap(tm->tm_mon, 12)]);
    replace("$mm", two_digits(month));
    replace("$m", std::to_string(month));
    replace("$yyyy", format_int(year, 4));
    replace("$yy", two_digits(year % 100));
    replace("$hh", two_digits(tm->tm_hour));
    replace("$h", std::to_string(tm->tm_hour));
    replace("$ii", two_digits(tm->tm_min));
    replace("$i", std::to_string(tm->tm_min));
    replace("$ss", two_digits(tm->tm_sec));
    replace("$s", std::to_string(tm->tm_sec));
    // The zone facts are fetched only when an upper-case "$O" is present, which "$r" above also
    // inserts.
    if (text.find("$O") != std::string::npos) {
        platform_tzset();
        const std::string offset = daylight_offset_text(platform_daylight_now());
        while (text.find("$O") != std::string::npos) {
            size_t at = find_nocase(text, "$o", 0);
            text.replace(at, 2, offset);
        }
    }
    int week = week_of_year(tm);
    // Without a valid week number both week macros stay in the text.
    if (week > 0) {
        replace("$week", std::to_string(week));
        replace("$ordweek", suffix_text(week));
    }
    char* grown = static_cast<char*>(std::realloc(*s, text.size() + 1));
    // A failed realloc leaves the old block untouched, so the caller still owns its unexpanded
    // text.
    if (!grown) return *s;
    std::memcpy(grown, text.c_str(), text.size() + 1);
    *s = grown;
    return *s;
}

char* expand_date_macros_now(char** s) {
    std::tm local{};
    int32_t now = platform_time32();
    // -1 is the clock's failure value; the text is then returned unexpanded.
    if (now == -1 || !platform_localtime32(now, &local)) return s ? *s : nullptr;
    return expand_date_macros(s, &local);
}
