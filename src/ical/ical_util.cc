// What reading and writing iCalendar share.
#include "ical/ical_util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calendar/file_format.h"
#include "calendar/lexer.h"
#include "ical/ical_dates.h"
#include "ical/ical_zones.h"

namespace vost {

namespace {

// ------------------------------------------------------------------ Text

// The length of the UTF-8 sequence at s[i], or 0 when none starts there.
size_t utf8_length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  unsigned min;
  if (c < 0x80) return 1;
  // 0xc0 and 0xc1 are left out because they could start nothing but overlong forms of ASCII, and
  // 0xf5 and above would pass U+10FFFF. min is the smallest code point that needs n bytes.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2, min = 0x80;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3, min = 0x800;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // The mask keeps the payload bits of the first byte: 0x1f for n = 2, 0x0f for 3 and 0x07 for 4.
  // For the bytes C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xe9.
  unsigned v = c & (0x7f >> n);
  for (size_t k = 1; k < n; k++) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3f);
  }
  // Well-formed continuation bytes do not rule out overlong forms such as E0 80 80, nor the
  // surrogates D800 to DFFF, which UTF-8 does not allow.
  if (v < min || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
  return n;
}

// A carriage return counts as a control character here, so cleaned must deal with CR LF before it
// asks this.
bool is_control(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7f; }

// Whether a TEXT value carries `s` unchanged: UTF-8 without control
// characters other than tab and newline.
bool is_clean(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    if (is_control(static_cast<unsigned char>(s[i]))) return false;
    const size_t n = utf8_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_hex(const std::string& s) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool from_hex(const char* text, std::string& out) {
  out.clear();
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (const char* p = text; *p != '\0'; p += 2) {
    // With an odd number of digits p[1] is the terminator; lo is then -1 and the return comes
    // before p += 2 could step past the end. On failure out keeps the bytes decoded so far.
    const int hi = digit(p[0]), lo = p[1] == '\0' ? -1 : digit(p[1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

std::string cleaned(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Just the CR is skipped; the next round copies the LF. A CR without LF falls through to the
    // control case and becomes a space.
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      i++;
      continue;
    }
    if (is_control(c)) {
      out += ' ';
      i++;
      continue;
    }
    const size_t n = utf8_length(s, i);
    if (n == 0) {
      // Here c is at least 0x80, since utf8_length gives 1 for anything below. Its Latin-1 code
      // point takes two bytes: 0xe9 becomes 0xc3 0xa9. One byte is consumed, so the next one is
      // judged afresh.
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
      i++;
      continue;
    }
    out.append(s, i, n);
    i += n;
  }
  return out;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Whether an X- value carries `s` as it stands.
static bool is_plain_x(const std::string& s) { return !s.empty() && is_clean(s) && trimmed(s) == s; }

// The first line is trimmed for the comparison because text_properties trims the summary but
// leaves the description whole: "  Lunch\nat noon" has the summary "Lunch", and that line must not
// come back twice.
std::string joined_text(const std::string& summary, const std::string& description) {
  if (description.empty()) return summary;
  if (summary.empty() || trimmed(first_line(description)) == summary) return description;
  return summary + "\n" + description;
}

// A text of several lines goes into the description whole, first line included, which is how
// joined_text recognises it. A single line leaves the description empty, and its outer blanks are
// lost with the trimming.
void text_properties(const std::string& text, std::string& summary, std::string& description) {
  const std::string clean = cleaned(text);
  summary = trimmed(first_line(clean));
  description = clean.find('\n') != std::string::npos ? clean : "";
}

// Runs the text through both directions without building a component. The description is trimmed
// here to imitate libical's reader; the summary already is.
std::string text_read_back(const std::string& text) {
  std::string summary, description;
  text_properties(text, summary, description);
  return joined_text(summary, trimmed(description));
}

std::vector<icalproperty*> properties(icalcomponent* c, icalproperty_kind kind) {
  std::vector<icalproperty*> out;
  for (icalproperty* p = icalcomponent_get_first_property(c, kind); p != nullptr;
       p = icalcomponent_get_next_property(c, kind))
    out.push_back(p);
  return out;
}

std::vector<icalcomponent*> components(icalcomponent* c, icalcomponent_kind kind) {
  std::vector<icalcomponent*> out;
  for (icalcomponent* k = icalcomponent_get_first_component(c, kind); k != nullptr;
       k = icalcomponent_get_next_component(c, kind))
    out.push_back(k);
  return out;
}

void add_x(icalcomponent* c, const char* name, const std::string& value,
           const char* option_name) {
  // Blanks at either end also rule out the plain form, since reading would drop them; such a value
  // goes out in hex, " a" as 2061.
  const bool clean = is_plain_x(value);
  icalproperty* p = icalproperty_new_x(value.empty() ? "-" : clean ? value.c_str() : to_hex(value).c_str());
  icalproperty_set_x_name(p, name);
  if (value.empty()) {
    icalproperty_set_parameter_from_string(p, kXEncoding, "EMPTY");
  } else if (!clean) {
    icalproperty_set_parameter_from_string(p, kXEncoding, "HEX");
  }
  if (option_name != nullptr) icalproperty_set_parameter_from_string(p, kXName, option_name);
  // From here on the component owns the property and frees it.
  icalcomponent_add_property(c, p);
}

bool x_value(icalproperty* p, std::string& out) {
  // The value as parsed (icalproperty_get_value_as_string would give it
  // escaped again).
  icalvalue* v = icalproperty_get_value(p);
  const char* raw = v != nullptr ? icalvalue_get_x(v) : nullptr;
  if (raw == nullptr) raw = "";
  const char* encoding = icalproperty_get_parameter_as_string(p, kXEncoding);
  // After a false return out may hold the bytes before the broken pair of digits, so its content
  // means nothing then.
  if (encoding != nullptr && std::strcmp(encoding, "HEX") == 0) return from_hex(raw, out);
  if (encoding != nullptr && std::strcmp(encoding, "EMPTY") == 0) {
    out.clear();
    return true;
  }
  out = raw;
  return true;
}

icalproperty* find_x(icalcomponent* c, const char* name) {
  for (icalproperty* p : properties(c, ICAL_X_PROPERTY)) {
    const char* n = icalproperty_get_x_name(p);
    if (n != nullptr && std::strcmp(n, name) == 0) return p;
  }
  return nullptr;
}

bool find_x_value(icalcomponent* c, const char* name, std::string& out) {
  icalproperty* p = find_x(c, name);
  return p != nullptr && x_value(p, out);
}

bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end;
  const long v = std::strtol(s.c_str(), &end, 10);
  // Anything left after the digits, as in "12x", fails, and so does a value beyond 32 bits; out is
  // then untouched. The lower bound is written as a difference because 2147483648 does not fit a
  // 32-bit long.
  if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  out = static_cast<int>(v);
  return true;
}

// ------------------------------------------------------------------ Times

icaltimetype floating_time(Date d, int minute) {
  icaltimetype t = ical_date(d);
  // Clearing is_date makes this a time of day; minute 545 gives 9:05.
  t.is_date = 0;
  t.hour = minute / 60;
  t.minute = minute % 60;
  t.second = 0;
  return t;
}

int minute_of(const icaltimetype& t) { return t.hour * 60 + t.minute; }

time_t seconds_of(const icaltimetype& t) {
  return icaltime_as_timet_with_zone(t, t.zone != nullptr ? t.zone : icaltimezone_get_utc_timezone());
}

std::string date_text(Date d) {
  const icaltimetype t = ical_date(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

std::string day_text(Date d) {
  int mday, year;
  WeekDay w;
  Month m;
  d.BreakDown(mday, w, m, year);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d %s %d", mday, m.Name(), year);
  return buf;
}

std::string clock_text(int minute) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60, minute % 60);
  return buf;
}

// Looks up the whole name first and then shorter and shorter tails, so the longest known name
// wins. Null when none is known.
static icaltimezone* zone_named(const char* tzid) {
  icaltimezone* z = icaltimezone_get_builtin_timezone(tzid);
  // Some programs prefix the zone's name with a path of their own
  // ("/example.org/20050126_1/Europe/Berlin"): try each tail.
  for (const char* p = tzid; z == nullptr && (p = std::strchr(p, '/')) != nullptr;) {
    // Stepping past the slash lets the next strchr find the following one. A name that ends in a
    // slash leaves an empty tail, which is not looked up.
    p++;
    if (*p != '\0') z = icaltimezone_get_builtin_timezone(p);
  }
  return z;
}

icaltimetype resolve_zone(icaltimetype t, icalproperty* prop, std::string* unknown_zone) {
  if (t.is_date || t.zone != nullptr || icaltime_is_null_time(t)) return t;
  icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
  const char* tzid = param != nullptr ? icalparameter_get_tzid(param) : nullptr;
  if (tzid == nullptr) return t;
  icaltimezone* z = zone_named(tzid);
  if (z == nullptr) {
    // unknown_zone is written in this case alone, so a caller must clear it beforehand to tell the
    // outcomes apart.
    if (unknown_zone != nullptr) *unknown_zone = tzid;
    return t;
  }
  // This attaches the zone and leaves the clock digits as they are: 09:00 stays 09:00, now in z.
  return icaltime_set_timezone(&t, z);
}

icaltimetype in_zone_of(const icaltimetype& t, const icaltimetype& base) {
  if (t.is_date || base.is_date) return t;
  const bool t_floating = t.zone == nullptr;
  const bool base_floating = base.zone == nullptr;
  // A floating time names no moment that could be converted, so it is kept even when base has a
  // zone.
  if (t_floating) return t;
  if (!base_floating) {
    return icaltime_convert_to_zone(t, const_cast<icaltimezone*>(base.zone));
  }
  Date day;
  int minute;
  // base is floating, so t is turned into a local day and minute. Seconds are dropped on the way,
  // and a t that local_time refuses comes back unconverted, still with its zone.
  if (!local_time(t, day, minute)) return t;
  icaltimetype out = floating_time(day, minute);
  return out;
}

// Zones and is_date are not compared: 09:00 in Berlin and 09:00 in Tokyo are equal here.
bool same_wall_time(const icaltimetype& a, const icaltimetype& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

void ical_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  icalerror_set_errors_are_fatal(0);
}

bool local_time(const icaltimetype& t, Date& day, int& minute) {
  if (icaltime_is_null_time(t)) return false;
  // libical reads a time of day such as 95:00 without a word.
  if (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
                     t.second < 0 || t.second > 60))
    return false;
  // A DATE and a floating time are already local, so they are taken as written.
  if (t.is_date || t.zone == nullptr) {
    if (!in_date_range(t)) return false;
    day = date_of(t);
    minute = t.is_date ? -1 : t.hour * 60 + t.minute;
    return true;
  }
  if (const tz::Zone* wall = WallClockZone::zone()) {
    // A time in the component's own zone is that zone's wall clock as it
    // stands; others are converted by their own zone's definition.
    if (t.zone == WallClockZone::base()) {
      if (!in_date_range(t)) return false;
      day = date_of(t);
      minute = t.hour * 60 + t.minute;
      return true;
    }
    // The conversion goes through the absolute moment: the time's own zone gives it, and wall
    // turns it into a day number and a second of that day. A time at 23:30 UTC can thus fall on
    // the next day in a zone to the east.
    const time_t at = icaltime_as_timet_with_zone(t, t.zone);
    int32_t d, second;
    wall->to_local(static_cast<int64_t>(at), d, second);
    // Day numbers outside the range of Date are refused before a Date is made from them.
    if (d < Date::First().DayNumber() || d > Date::Last().DayNumber()) return false;
    day = Date(d);
    minute = second / 60;
    return true;
  }
  // With no WallClockZone in force the system's local zone decides, so the result depends on the
  // time zone setting of the process.
  const time_t when = icaltime_as_timet_with_zone(t, t.zone);
  struct tm tm;
  if (localtime_r(&when, &tm) == nullptr) return false;
  const int year = tm.tm_year + 1900;
  if (year < kFirstYear || year > kLastYear) return false;
  day = Date(tm.tm_mday, Month(tm.tm_mon + 1), year);
  minute = tm.tm_hour * 60 + tm.tm_min;
  return true;
}

icaltimetype property_time(icalproperty* prop, icalcomponent* component,
                           std::string* unknown_zone) {
  return resolve_zone(icalproperty_get_datetime_with_component(prop, component), prop,
                      unknown_zone);
}

bool set_item_uid(Item& item, const std::string& uid) {
  if (!is_writable_uid(uid) || uid.find('\0') != std::string::npos) return false;
  // The one way into an item's uid is the file reader's: a record of one
  // Uid property.
  const std::string record = "Uid [" + uid + "]\n]";
  // The lexer is given a pointer into record, so record must outlive it. The first ] closes the
  // uid, the last one the item.
  Lexer lexer(record.data(), static_cast<int>(record.size()));
  return item.read(lexer) && item.uid() == uid;
}

std::string component_text(icalcomponent* component) {
  icalproperty* sp = icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY);
  icalproperty* dp = icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY);
  // A missing property and one without a value both count as empty text, so a component with
  // neither gives an empty string.
  const char* s = sp != nullptr ? icalproperty_get_summary(sp) : nullptr;
  const char* d = dp != nullptr ? icalproperty_get_description(dp) : nullptr;
  return joined_text(s != nullptr ? s : "", d != nullptr ? d : "");
}

}  // namespace vost
