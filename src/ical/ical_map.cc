// The mapping between one item and one iCalendar component, both ways.
#include "ical/ical_map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "calendar/dateset_kinds.h"
#include "calendar/file_format.h"
#include "calendar/lexer.h"
#include "ical/ical_dates.h"

namespace vost {

namespace {

// The properties of our own fields. Values that a TEXT cannot carry as they
// are (bytes that are no UTF-8, control characters) are written in hex with
// the parameter X-VOST-ENCODING=HEX; an empty value, which libical refuses
// to read, as "-" with X-VOST-ENCODING=EMPTY.
const char kXDates[] = "X-VOST-DATES";      // the date-set text of the calendar file
const char kXText[] = "X-VOST-TEXT";        // the text, when SUMMARY could not hold it
const char kXUid[] = "X-VOST-UID";          // the uid, when UID could not hold it
const char kXRemind[] = "X-VOST-REMIND";    // early warning in days
const char kXHilite[] = "X-VOST-HILITE";    // highlight mode
const char kXOwner[] = "X-VOST-OWNER";
const char kXLength[] = "X-VOST-LENGTH";    // display length of a notice
const char kXOption[] = "X-VOST-OPTION";    // one item option, named by X-VOST-NAME
const char kXAlarms[] = "X-VOST-ALARMS";    // the alarm list, also when empty
const char kXName[] = "X-VOST-NAME";
const char kXEncoding[] = "X-VOST-ENCODING";

// How far a rule in a time zone is compared with libical's expansion
// (enough to see the clocks change twice), and how many days a rule with no
// exact form keeps as listed days.
constexpr int kCheckInstances = 200;
constexpr int kCheckDays = 3 * 366;
constexpr int kListedInstances = 2000;
constexpr long kListedDeletions = 1500;
// Iterating a rule to its end (COUNT, UNTIL) stops after this many instances.
constexpr int kIterateLimit = 400000;

// ------------------------------------------------------------------ Text

// The length of the UTF-8 sequence at s[i], or 0 when none starts there.
size_t utf8_length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  unsigned min;
  if (c < 0x80) return 1;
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
  unsigned v = c & (0x7f >> n);
  for (size_t k = 1; k < n; k++) {
    const unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xc0) != 0x80) return 0;
    v = (v << 6) | (b & 0x3f);
  }
  if (v < min || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
  return n;
}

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

// The nearest text that a TEXT value carries: CR LF becomes LF, other
// control characters spaces, and bytes that are no UTF-8 are read as
// Latin-1.
std::string cleaned(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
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
    const int hi = digit(p[0]), lo = p[1] == '\0' ? -1 : digit(p[1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

// libical's reader drops spaces and tabs at both ends of a property's value.
std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Whether an X- value carries `s` as it stands.
bool is_plain_x(const std::string& s) { return !s.empty() && is_clean(s) && trimmed(s) == s; }

// The text that a SUMMARY `summary` and a DESCRIPTION `description` (either
// may be empty) give: the description alone when its first line is the
// summary (as this program writes them), else the summary and, on the lines
// below, the description.
std::string joined_text(const std::string& summary, const std::string& description) {
  if (description.empty()) return summary;
  if (summary.empty() || trimmed(first_line(description)) == summary) return description;
  return summary + "\n" + description;
}

// The SUMMARY and DESCRIPTION that `text` is written as.
void text_properties(const std::string& text, std::string& summary, std::string& description) {
  const std::string clean = cleaned(text);
  summary = trimmed(first_line(clean));
  description = clean.find('\n') != std::string::npos ? clean : "";
}

// The text that reading `text` back from its SUMMARY and DESCRIPTION gives.
std::string text_read_back(const std::string& text) {
  std::string summary, description;
  text_properties(text, summary, description);
  return joined_text(summary, trimmed(description));
}

// The properties (components) of one kind in `c`, collected before any is
// looked at: libical walks them with one cursor per component, which the
// lookups of time zones and parameters may move.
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

// ---------------------------------------------------------- X properties

void add_x(icalcomponent* c, const char* name, const std::string& value,
           const char* option_name = nullptr) {
  const bool clean = is_plain_x(value);
  icalproperty* p = icalproperty_new_x(value.empty() ? "-" : clean ? value.c_str() : to_hex(value).c_str());
  icalproperty_set_x_name(p, name);
  if (value.empty()) {
    icalproperty_set_parameter_from_string(p, kXEncoding, "EMPTY");
  } else if (!clean) {
    icalproperty_set_parameter_from_string(p, kXEncoding, "HEX");
  }
  if (option_name != nullptr) icalproperty_set_parameter_from_string(p, kXName, option_name);
  icalcomponent_add_property(c, p);
}

// The value of an X property, decoded. False when a hex value is broken.
bool x_value(icalproperty* p, std::string& out) {
  // The value as parsed (icalproperty_get_value_as_string would give it
  // escaped again).
  icalvalue* v = icalproperty_get_value(p);
  const char* raw = v != nullptr ? icalvalue_get_x(v) : nullptr;
  if (raw == nullptr) raw = "";
  const char* encoding = icalproperty_get_parameter_as_string(p, kXEncoding);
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
  if (*end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  out = static_cast<int>(v);
  return true;
}

// ------------------------------------------------------------------ Times

icaltimetype floating_time(Date d, int minute) {
  icaltimetype t = ical_date(d);
  t.is_date = 0;
  t.hour = minute / 60;
  t.minute = minute % 60;
  t.second = 0;
  return t;
}

int minute_of(const icaltimetype& t) { return t.hour * 60 + t.minute; }

// Seconds since 1970 of `t`; a floating time counts as UTC, so that the
// difference of two floating times is right.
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

icaltimezone* zone_named(const char* tzid) {
  icaltimezone* z = icaltimezone_get_builtin_timezone(tzid);
  // Some programs prefix the zone's name with a path of their own
  // ("/example.org/20050126_1/Europe/Berlin"): try each tail.
  for (const char* p = tzid; z == nullptr && (p = std::strchr(p, '/')) != nullptr;) {
    p++;
    if (*p != '\0') z = icaltimezone_get_builtin_timezone(p);
  }
  return z;
}

// `t` of property `prop`, with a TZID that the calendar's VTIMEZONEs did not
// resolve looked up in the system's zone data.
icaltimetype resolve_zone(icaltimetype t, icalproperty* prop, std::string* unknown_zone) {
  if (t.is_date || t.zone != nullptr || icaltime_is_null_time(t)) return t;
  icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
  const char* tzid = param != nullptr ? icalparameter_get_tzid(param) : nullptr;
  if (tzid == nullptr) return t;
  icaltimezone* z = zone_named(tzid);
  if (z == nullptr) {
    if (unknown_zone != nullptr) *unknown_zone = tzid;
    return t;
  }
  return icaltime_set_timezone(&t, z);
}

// `t` as a wall-clock time in the zone of `base` (a floating `base` counts as
// local time). DATE values stay as they are.
icaltimetype in_zone_of(const icaltimetype& t, const icaltimetype& base) {
  if (t.is_date || base.is_date) return t;
  const bool t_floating = t.zone == nullptr;
  const bool base_floating = base.zone == nullptr;
  if (t_floating) return t;
  if (!base_floating) {
    return icaltime_convert_to_zone(t, const_cast<icaltimezone*>(base.zone));
  }
  Date day;
  int minute;
  if (!local_time(t, day, minute)) return t;
  icaltimetype out = floating_time(day, minute);
  return out;
}

bool same_wall_time(const icaltimetype& a, const icaltimetype& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

// --------------------------------------------------------------- Export

icalproperty* exdate(const icaltimetype& t) { return icalproperty_new_exdate(t); }

}  // namespace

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
  if (t.is_date || t.zone == nullptr) {
    if (!in_date_range(t)) return false;
    day = date_of(t);
    minute = t.is_date ? -1 : t.hour * 60 + t.minute;
    return true;
  }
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
  Lexer lexer(record.data(), static_cast<int>(record.size()));
  return item.read(lexer) && item.uid() == uid;
}

std::string component_text(icalcomponent* component) {
  icalproperty* sp = icalcomponent_get_first_property(component, ICAL_SUMMARY_PROPERTY);
  icalproperty* dp = icalcomponent_get_first_property(component, ICAL_DESCRIPTION_PROPERTY);
  const char* s = sp != nullptr ? icalproperty_get_summary(sp) : nullptr;
  const char* d = dp != nullptr ? icalproperty_get_description(dp) : nullptr;
  return joined_text(s != nullptr ? s : "", d != nullptr ? d : "");
}

IcalComponent item_to_component(const Item& item, const icaltimetype& stamp, std::string& why) {
  ical_setup();
  const Appointment* appt = item.as_appointment();
  const Notice* notice = item.as_notice();
  if (appt != nullptr && (appt->start() < 0 || appt->start() > 1439)) {
    why = "its start time lies outside the day";
    return nullptr;
  }
  if (appt != nullptr && appt->length() < 0) {
    why = "its length is negative";
    return nullptr;
  }
  IcalComponent c(icalcomponent_new(item.todo() ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT));
  icalcomponent* comp = c.get();

  const std::string uid = trimmed(cleaned(item.uid()));
  icalcomponent_add_property(comp, icalproperty_new_uid(uid.c_str()));
  if (uid != item.uid()) add_x(comp, kXUid, item.uid());
  icalcomponent_add_property(comp, icalproperty_new_dtstamp(stamp));
  std::string summary, description;
  text_properties(item.text(), summary, description);
  // An empty SUMMARY is left out: libical refuses to read one back.
  if (!summary.empty()) icalcomponent_add_property(comp, icalproperty_new_summary(summary.c_str()));
  if (!description.empty())
    icalcomponent_add_property(comp, icalproperty_new_description(description.c_str()));
  if (text_read_back(item.text()) != item.text()) add_x(comp, kXText, item.text());

  const IcalDates e = export_dates(item.dates());
  // A set without days still needs a DTSTART: the first date, excluded.
  const Date first = e.any ? e.first : Date::First();
  const auto when = [&](Date d) { return appt != nullptr ? floating_time(d, appt->start()) : ical_date(d); };
  icalcomponent_add_property(comp, icalproperty_new_dtstart(when(first)));
  if (appt != nullptr) {
    icaldurationtype length = icaldurationtype_null_duration();
    length.minutes = static_cast<unsigned>(appt->length());
    if (item.todo()) {
      icalcomponent_add_property(comp, icalproperty_new_due(icaltime_add(when(first), length)));
    } else {
      icalcomponent_add_property(comp, icalproperty_new_duration(length));
    }
  } else if (item.todo()) {
    icalcomponent_add_property(comp, icalproperty_new_due(when(first)));
  } else {
    icalcomponent_add_property(comp, icalproperty_new_dtend(when(first + 1)));
  }
  if (e.repeats) {
    std::string rule = e.rule;
    if (e.bounded) rule += ";UNTIL=" + date_text(e.until) + (appt != nullptr ? "T235959" : "");
    icalcomponent_add_property(comp,
                               icalproperty_new_rrule(icalrecurrencetype_from_string(rule.c_str())));
  }
  if (!e.any) icalcomponent_add_property(comp, exdate(when(first)));
  for (Date d : e.excluded) icalcomponent_add_property(comp, exdate(when(d)));

  if (item.todo()) {
    if (item.done()) {
      icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_COMPLETED));
      icalcomponent_add_property(comp, icalproperty_new_completed(stamp));
      icalcomponent_add_property(comp, icalproperty_new_percentcomplete(100));
    } else {
      icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
  }

  CharArray dates;
  item.dates().Write(dates);
  add_x(comp, kXDates, std::string(dates.data() != nullptr ? dates.data() : "", dates.size()));
  if (item.remind() != 1) add_x(comp, kXRemind, std::to_string(item.remind()));
  if (item.hilite() != "always") add_x(comp, kXHilite, item.hilite());
  if (!item.owner().empty()) add_x(comp, kXOwner, item.owner());
  if (notice != nullptr && notice->length() != 30)
    add_x(comp, kXLength, std::to_string(notice->length()));
  if (item.options() != nullptr) {
    std::vector<std::pair<std::string, std::string>> options;
    item.options()->for_each([&](const std::string& name, const std::string& value) {
      options.emplace_back(name, value);
    });
    std::sort(options.begin(), options.end());
    for (const auto& o : options) add_x(comp, kXOption, o.second, cleaned(o.first).c_str());
  }
  if (appt != nullptr && appt->alarms() != nullptr) {
    const IntArray& alarms = *appt->alarms();
    std::string list;
    for (int i = 0; i < alarms.size(); i++) list += (i > 0 ? " " : "") + std::to_string(alarms[i]);
    add_x(comp, kXAlarms, list);
    const std::string label = summary.empty() ? "Reminder" : summary;
    for (int i = 0; i < alarms.size(); i++) {
      icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
      icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
      icalcomponent_add_property(alarm, icalproperty_new_description(label.c_str()));
      icaltriggertype trigger;
      trigger.time = icaltime_null_time();
      trigger.duration = icaldurationtype_null_duration();
      trigger.duration.is_neg = 1;
      trigger.duration.minutes = static_cast<unsigned>(std::max(0, alarms[i]));
      icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
      icalcomponent_add_component(comp, alarm);
    }
  }
  return c;
}

// ------------------------------------------------------------------ Import

namespace {

// One part of what a component's days become: a set at a local time of day
// (-1 for a notice).
struct Piece {
  DateSet set;
  int minute;
  int length = -1;  // minutes, when it differs from the entry's (an RDATE period)
};

// An instance, local day and minute.
struct Instance {
  Date day;
  int minute;
  bool operator<(const Instance& o) const {
    return day != o.day ? day < o.day : minute < o.minute;
  }
  bool operator==(const Instance& o) const { return day == o.day && minute == o.minute; }
};

// The recurrence of a component, read once.
struct Recurrence {
  icalcomponent* comp = nullptr;
  icaltimetype base;  // DTSTART, its zone resolved
  std::vector<icalrecurrencetype> rules;
  std::vector<icalrecurrencetype> exrules;
  std::vector<icaltimetype> exdates;  // zones resolved
  std::vector<icaltimetype> rdates;   // zones resolved
  std::vector<long> rdate_seconds;    // an RDATE period's length, or -1
};

// The component's instances as libical's iterator gives them (DTSTART
// always among them), excluded ones removed, as local days and minutes up to
// the local day `limit`. At most `cap` instances per rule are iterated;
// `covered` is then lowered to the last day that is known whole. False when
// libical cannot iterate a rule.
bool expand(const Recurrence& r, Date limit, int cap, std::vector<Instance>& out, Date& covered) {
  covered = limit;
  std::vector<icaltimetype> wall{r.base};
  const auto iterate = [&](const icalrecurrencetype& rule, std::vector<icaltimetype>& into) {
    icalrecur_iterator* it = icalrecur_iterator_new(rule, r.base);
    if (it == nullptr) return false;
    int n = 0;
    for (;;) {
      const icaltimetype t = icalrecur_iterator_next(it);
      if (icaltime_is_null_time(t) || t.year > kLastYear) break;
      if (!in_date_range(t) || date_of(t) > limit + 2) break;
      if (++n > cap) {
        Date day;
        int minute;
        if (local_time(t, day, minute)) covered = std::min(covered, day - 1);
        break;
      }
      into.push_back(t);
    }
    icalrecur_iterator_free(it);
    return true;
  };
  for (const icalrecurrencetype& rule : r.rules)
    if (!iterate(rule, wall)) return false;
  std::vector<icaltimetype> excluded;
  for (const icalrecurrencetype& rule : r.exrules)
    if (!iterate(rule, excluded)) return false;
  for (const icaltimetype& t : r.exdates) excluded.push_back(in_zone_of(t, r.base));

  for (const icaltimetype& t : wall) {
    bool gone = false;
    for (const icaltimetype& x : excluded) {
      if (x.is_date ? (t.year == x.year && t.month == x.month && t.day == x.day)
                    : same_wall_time(t, x)) {
        gone = true;
        break;
      }
    }
    Instance i;
    if (!gone && local_time(t, i.day, i.minute) && i.day <= covered) out.push_back(i);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return true;
}

// The local days and minutes of the pieces from `from` to `to`.
std::vector<Instance> occurrences(const std::vector<Piece>& pieces, Date from, Date to) {
  std::vector<Instance> out;
  for (const Piece& p : pieces) {
    Date d;
    bool ok = p.set.NextOccurrence(from - 1, d);
    while (ok && d <= to) {
      out.push_back({d, p.minute});
      ok = p.set.NextOccurrence(d, d);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Moves every day of `set` by `days` (a time in another zone that falls on
// the next day here); only the kinds that keep their form do.
bool shift_set(DateSet& set, int days) {
  if (days == 0) return true;
  set.GetType();
  const Date start = set.start(), finish = set.finish();
  std::vector<Date> deleted;
  for (int i = 0; i < set.deleted().size(); i++) deleted.push_back(set.deleted()[i]);
  const DateSetRep& rep = set.rep();
  switch (rep.kind()) {
    case DateSetRep::Kind::kEmpty:
      return true;
    case DateSetRep::Kind::kSingle:
      set.SetDate(static_cast<const SingleRep&>(rep).date() + days);
      return true;
    case DateSetRep::Kind::kDays: {
      const auto& r = static_cast<const DaysRep&>(rep);
      set.SetDayBasedRepeat(r.interval(), r.anchor() + days);
      break;
    }
    case DateSetRep::Kind::kWeekDays: {
      const auto& r = static_cast<const WeekDaysRep&>(rep);
      if (r.months().size() < 12) return false;
      SmallIntSet moved;
      for (int w = 1; w <= 7; w++)
        if (r.weekdays().contains(w)) moved.insert(((w - 1 + days) % 7 + 7) % 7 + 1);
      set.SetWeekSet(moved, r.months());
      break;
    }
    default:
      return false;
  }
  if (start != Date::First()) set.SetStart(start + days);
  if (finish != Date::Last()) set.SetFinish(finish + days);
  for (Date d : deleted) set.DeleteOccurrence(d + days);
  return true;
}

// The finish bound (a wall day) of the part of `rule` at wall minute
// `minute` (-1 for a DATE rule). False when the rule has no bound. UNTIL
// gives it by itself: an instance on the day of UNTIL belongs to the rule
// when its time of day is not later. COUNT (at most kIterateLimit) is
// counted out with libical's iterator; instances past 2400 do not count.
bool rule_finish(const icalrecurrencetype& rule, const icaltimetype& base, int minute, Date& finish) {
  const Date first = date_of(base);
  if (rule.count <= 0) {
    if (icaltime_is_null_time(rule.until)) return false;
    const icaltimetype u = in_zone_of(rule.until, base);
    if (!in_date_range(u)) {
      if (u.year > kLastYear) return false;
      finish = first - 1;
      return true;
    }
    finish = date_of(u);
    if (minute >= 0) {
      // A DATE as UNTIL of a timed rule counts as its midnight, as libical
      // reads it.
      const int until_seconds = u.is_date ? 0 : u.hour * 3600 + u.minute * 60 + u.second;
      if (minute * 60 + base.second > until_seconds) finish = finish - 1;
    }
    return true;
  }
  finish = first - 1;  // no instance at this minute: the part has no day
  icalrecur_iterator* it = icalrecur_iterator_new(rule, base);
  if (it == nullptr) return true;
  for (int n = 0; n < kIterateLimit; n++) {
    const icaltimetype t = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(t) || t.year > kLastYear || !in_date_range(t)) break;
    if (minute < 0 || t.is_date || minute_of(t) == minute) finish = date_of(t);
  }
  icalrecur_iterator_free(it);
  return true;
}

// The rule without its times of day, and the wall minutes it gives each day.
// False when the times of day cannot be split off (positions picked among
// them, seconds).
bool split_times(icalrecurrencetype rule, const icaltimetype& base, icalrecurrencetype& dayrule,
                 std::vector<int>& minutes) {
  std::vector<int> hours, mins;
  for (int i = 0; i < ICAL_BY_HOUR_SIZE && rule.by_hour[i] != ICAL_RECURRENCE_ARRAY_MAX; i++)
    hours.push_back(rule.by_hour[i]);
  for (int i = 0; i < ICAL_BY_MINUTE_SIZE && rule.by_minute[i] != ICAL_RECURRENCE_ARRAY_MAX; i++)
    mins.push_back(rule.by_minute[i]);
  const bool seconds = rule.by_second[0] != ICAL_RECURRENCE_ARRAY_MAX;
  minutes.clear();
  dayrule = rule;
  if (hours.empty() && mins.empty() && !seconds) {
    minutes.push_back(base.is_date ? -1 : minute_of(base));
    return true;
  }
  if (base.is_date || seconds || rule.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX) return false;
  if (rule.freq < ICAL_DAILY_RECURRENCE || rule.freq > ICAL_YEARLY_RECURRENCE) return false;
  if (hours.empty()) hours.push_back(base.hour);
  if (mins.empty()) mins.push_back(base.minute);
  for (int h : hours)
    for (int m : mins)
      if (h >= 0 && h < 24 && m >= 0 && m < 60) minutes.push_back(h * 60 + m);
  std::sort(minutes.begin(), minutes.end());
  minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
  dayrule.by_hour[0] = ICAL_RECURRENCE_ARRAY_MAX;
  dayrule.by_minute[0] = ICAL_RECURRENCE_ARRAY_MAX;
  return !minutes.empty() && minutes.size() <= static_cast<size_t>(kMaxSplit);
}

// The exact pieces of a recurring component, in local days and minutes, or
// false with the reason. Checked against libical's expansion.
bool exact_pieces(const Recurrence& r, std::vector<Piece>& pieces, std::string& reason,
                  bool& times_vary) {
  times_vary = false;
  if (!r.exrules.empty()) {
    reason = "it excludes days by a rule (EXRULE)";
    return false;
  }
  const Date d0 = date_of(r.base);
  const int m0 = r.base.is_date ? -1 : minute_of(r.base);
  std::vector<Piece> wall;  // minutes are wall minutes here
  if (r.rules.size() > 1) {
    for (const icalrecurrencetype& rule : r.rules) {
      if (rule.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX ||
          rule.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX) {
        reason = "it has several rules that repeat within a day";
        return false;
      }
    }
  }
  for (const icalrecurrencetype& rule : r.rules) {
    if (rule.count > kIterateLimit) {
      reason = "it counts more dates (COUNT) than are counted here";
      return false;
    }
    icalrecurrencetype dayrule;
    std::vector<int> minutes;
    if (!split_times(rule, r.base, dayrule, minutes)) {
      reason = "it repeats several times a day";
      return false;
    }
    ImportedRule imported = import_rule(dayrule, d0);
    if (imported.sets.empty()) {
      reason = "its rule " + imported.reason;
      return false;
    }
    for (int minute : minutes) {
      Date finish;
      const bool bounded = rule_finish(rule, r.base, minute, finish);
      for (const DateSet& s : imported.sets) {
        Piece p{s, minute};
        if (bounded) p.set.SetFinish(finish);
        wall.push_back(p);
      }
    }
  }
  // Excluded days, each from the parts at its time of day.
  for (const icaltimetype& x : r.exdates) {
    const icaltimetype t = in_zone_of(x, r.base);
    if (!in_date_range(t)) continue;
    const Date day = date_of(t);
    for (Piece& p : wall)
      if ((t.is_date || p.minute == minute_of(t)) && p.set.Contains(day)) p.set.DeleteOccurrence(day);
  }
  // DTSTART is a day of the component even where the rule skips it.
  bool on_rule = false;
  for (const Piece& p : wall) on_rule = on_rule || (p.minute == m0 && p.set.Contains(d0));
  bool start_excluded = false;
  for (const icaltimetype& x : r.exdates) {
    const icaltimetype t = in_zone_of(x, r.base);
    if (t.is_date ? (in_date_range(t) && date_of(t) == d0) : same_wall_time(t, r.base))
      start_excluded = true;
  }
  if (!on_rule && !start_excluded) {
    DateSet s;
    s.SetDate(d0);
    wall.push_back({s, m0});
  }
  if (wall.size() > static_cast<size_t>(kMaxSplit)) {
    reason = "it would need more than " + std::to_string(kMaxSplit) + " entries";
    return false;
  }
  // Wall days and minutes to local ones.
  pieces.clear();
  for (Piece& p : wall) {
    if (p.minute < 0) {
      pieces.push_back(p);
      continue;
    }
    Date f;
    if (!p.set.FirstOccurrence(f)) f = d0;
    icaltimetype t = floating_time(f, p.minute);
    if (r.base.zone != nullptr) t = icaltime_set_timezone(&t, const_cast<icaltimezone*>(r.base.zone));
    Date day;
    int minute;
    if (!local_time(t, day, minute) || !shift_set(p.set, day - f)) {
      reason = "its times fall on other days here than in its time zone";
      return false;
    }
    p.minute = minute;
    pieces.push_back(p);
  }
  // In a time zone: the same local days and times as libical's instances?
  // The clocks there and here may change on other days, and a time late in
  // the day there may fall on the next day here. A rule in floating time or
  // on whole days keeps its form exactly (its mapping follows the standard,
  // which the tests check against libical), so it is not expanded again:
  // libical's iterator is slow, and it reads a few rare rules against the
  // standard (BYMONTHDAY in a yearly rule without BYMONTH, a negative
  // BYMONTHDAY in a daily one).
  if (r.base.zone == nullptr) return true;
  Date l0;
  int lm0;
  if (!local_time(r.base, l0, lm0)) {
    reason = "its start lies outside the years 1900 to 2400";
    return false;
  }
  std::vector<Instance> theirs;
  Date covered;
  const Date limit = std::min(Date::Last(), l0 + kCheckDays);
  if (!expand(r, limit, kCheckInstances, theirs, covered)) {
    reason = "libical cannot expand its rule";
    return false;
  }
  const std::vector<Instance> ours = occurrences(pieces, l0 - 2, covered);
  if (ours != theirs) {
    std::vector<Date> our_days, their_days;
    for (const Instance& i : ours) our_days.push_back(i.day);
    for (const Instance& i : theirs) their_days.push_back(i.day);
    times_vary = our_days == their_days;
    reason = times_vary ? "its time of day here changes over the year"
                        : "libical expands its rule to other days";
    return false;
  }
  return true;
}

// The exact pieces of a rule in a time zone whose days are right here but
// whose time of day is not always the same (the clocks there and here
// change on other days, or a time of day falls in the hour skipped in
// spring): from a year before `today` to two years after it, each
// occurrence at another time of day leaves its piece and goes to an entry
// for its time, one per run of such occurrences. Outside those years the
// occurrences keep the piece's time. False when that needs too many entries.
bool time_exception_pieces(const Recurrence& r, std::vector<Piece>& pieces, Date today,
                           Date& from, Date& to) {
  Date l0;
  int lm0;
  if (!local_time(r.base, l0, lm0)) return false;
  from = std::max(l0, today - 366);
  to = std::min(Date::Last(), today + 2 * 366);
  std::vector<Instance> all;
  Date covered;
  if (!expand(r, to, kListedInstances * 4, all, covered) || covered < to) return false;
  std::vector<Piece> extra;
  std::vector<Instance> exceptions;
  for (const Instance& i : all) {
    if (i.day < from) continue;
    bool at_time = false;
    Piece* holder = nullptr;
    for (Piece& p : pieces) {
      if (!p.set.Contains(i.day)) continue;
      if (p.minute == i.minute) at_time = true;
      if (holder == nullptr) holder = &p;
    }
    if (at_time || holder == nullptr) continue;
    holder->set.DeleteOccurrence(i.day);
    exceptions.push_back(i);
  }
  // Runs of exceptions at one time of day, each a set of its own.
  std::sort(exceptions.begin(), exceptions.end(), [](const Instance& a, const Instance& b) {
    return a.minute != b.minute ? a.minute < b.minute : a.day < b.day;
  });
  size_t k = 0;
  while (k < exceptions.size()) {
    std::vector<Date> run{exceptions[k].day};
    size_t j = k + 1;
    while (j < exceptions.size() && exceptions[j].minute == exceptions[k].minute &&
           exceptions[j].day - run.back() <= 31) {
      run.push_back(exceptions[j].day);
      j++;
    }
    if (listed_days_deletions(run) > static_cast<long>(run.size())) {
      for (Date d : run) {
        DateSet one;
        one.SetDate(d);
        extra.push_back({one, exceptions[k].minute});
      }
    } else {
      extra.push_back({listed_days(run), exceptions[k].minute});
    }
    k = j;
  }
  if (pieces.size() + extra.size() > static_cast<size_t>(kMaxSplit)) return false;
  pieces.insert(pieces.end(), extra.begin(), extra.end());
  return true;
}

// Listed days in place of a rule with no exact form: libical's instances up
// to 2400 (or the first kListedInstances), one set per time of day.
bool listed_pieces(const Recurrence& r, std::vector<Piece>& pieces, Date& kept_until, bool& cut) {
  std::vector<Instance> all;
  Date covered;
  if (!expand(r, Date::Last(), kListedInstances, all, covered)) return false;
  cut = covered < Date::Last();
  kept_until = Date::First();
  std::vector<int> minutes;
  for (const Instance& i : all) minutes.push_back(i.minute);
  std::sort(minutes.begin(), minutes.end());
  minutes.erase(std::unique(minutes.begin(), minutes.end()), minutes.end());
  if (minutes.size() > static_cast<size_t>(kMaxSplit)) {
    minutes.resize(kMaxSplit);
    cut = true;
  }
  pieces.clear();
  for (int minute : minutes) {
    std::vector<Date> days;
    for (const Instance& i : all)
      if (i.minute == minute) days.push_back(i.day);
    // Close days as one set with the days between deleted; days far apart
    // (fewer than half the days of their grid) each as an entry of its own.
    if (days.size() > 1 && listed_days_deletions(days) > static_cast<long>(days.size())) {
      for (size_t k = 0; k < days.size(); k++) {
        if (pieces.size() >= static_cast<size_t>(kMaxSplit)) {
          cut = true;
          break;
        }
        DateSet one;
        one.SetDate(days[k]);
        pieces.push_back({one, minute});
        kept_until = std::max(kept_until, days[k]);
      }
      continue;
    }
    while (days.size() > 1 && listed_days_deletions(days) > kListedDeletions) {
      days.resize(days.size() * 3 / 4);
      cut = true;
    }
    kept_until = std::max(kept_until, days.back());
    pieces.push_back({listed_days(days), minute});
  }
  return true;
}

Recurrence read_recurrence(icalcomponent* comp, const icaltimetype& base, std::string* unknown) {
  Recurrence r;
  r.comp = comp;
  r.base = base;
  for (icalproperty* p : properties(comp, ICAL_RRULE_PROPERTY))
    r.rules.push_back(icalproperty_get_rrule(p));
  for (icalproperty* p : properties(comp, ICAL_EXRULE_PROPERTY))
    r.exrules.push_back(icalproperty_get_exrule(p));
  for (icalproperty* p : properties(comp, ICAL_EXDATE_PROPERTY)) {
    const icaltimetype t = property_time(p, comp, unknown);
    if (!icaltime_is_null_time(t)) r.exdates.push_back(t);
  }
  for (icalproperty* p : properties(comp, ICAL_RDATE_PROPERTY)) {
    const icaldatetimeperiodtype v = icalproperty_get_rdate(p);
    const bool period = icaltime_is_null_time(v.time);
    icaltimetype t = period ? v.period.start : v.time;
    t = resolve_zone(t, p, unknown);
    if (icaltime_is_null_time(t)) continue;
    long seconds = -1;
    if (period && !icaltime_is_null_time(v.period.end)) {
      const icaltimetype end = resolve_zone(v.period.end, p, nullptr);
      seconds = static_cast<long>(seconds_of(end) - seconds_of(t));
    } else if (period) {
      seconds = icaldurationtype_as_int(v.period.duration);
    }
    r.rdates.push_back(t);
    r.rdate_seconds.push_back(seconds);
  }
  return r;
}

// The set our own export wrote (X-VOST-DATES), when the standard properties
// still say what that set exports as: another program that changed the
// days would have changed them.
bool own_dates(icalcomponent* comp, const Recurrence& r, bool timed, int minute, DateSet& out) {
  std::string text;
  if (!find_x_value(comp, kXDates, text)) return false;
  DateSet set;
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  if (!set.Read(lexer)) return false;
  if (!r.exrules.empty() || !r.rdates.empty() || r.rules.size() > 1) return false;
  if (r.base.zone != nullptr || (r.base.is_date != 0) == timed) return false;
  const IcalDates e = export_dates(set);
  if (date_of(r.base) != (e.any ? e.first : Date::First())) return false;
  if (timed && minute_of(r.base) != minute) return false;
  if (e.repeats != (r.rules.size() == 1)) return false;
  if (e.repeats) {
    std::string rule = e.rule;
    if (e.bounded) rule += ";UNTIL=" + date_text(e.until) + (timed ? "T235959" : "");
    icalrecurrencetype expected = icalrecurrencetype_from_string(rule.c_str());
    icalrecurrencetype actual = r.rules[0];
    char* a = icalrecurrencetype_as_string_r(&expected);
    char* b = icalrecurrencetype_as_string_r(&actual);
    const bool same = a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
    std::free(a);
    std::free(b);
    if (!same) return false;
  }
  std::vector<Date> excluded = e.excluded;
  if (!e.any) excluded.push_back(Date::First());
  std::vector<Date> written;
  for (const icaltimetype& x : r.exdates) {
    if (x.zone != nullptr || !in_date_range(x) || (x.is_date != 0) == timed) return false;
    if (timed && minute_of(x) != minute) return false;
    written.push_back(date_of(x));
  }
  std::sort(written.begin(), written.end());
  if (written != excluded) return false;
  out = set;
  return true;
}

}  // namespace

ComponentItems component_to_items(icalcomponent* comp, Date today) {
  ical_setup();
  ComponentItems out;
  const bool todo = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
  if (const char* uid = icalcomponent_get_uid(comp)) out.uid = uid;
  const auto note = [&](const std::string& s) { out.notes.push_back(s); };

  std::string text = component_text(comp);
  std::string exact;
  if (find_x_value(comp, kXText, exact) && text_read_back(exact) == text) text = exact;
  if (find_x_value(comp, kXUid, exact) && trimmed(cleaned(exact)) == out.uid) out.uid = exact;

  // The day (or time) the component starts: DTSTART, or the due date of a
  // task that has none.
  icalproperty* start_prop = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
  icalproperty* due_prop =
      todo ? icalcomponent_get_first_property(comp, ICAL_DUE_PROPERTY) : nullptr;
  icalproperty* base_prop = start_prop != nullptr ? start_prop : due_prop;
  std::string unknown_zone;
  icaltimetype base = icaltime_null_time();
  if (base_prop != nullptr) base = property_time(base_prop, comp, &unknown_zone);
  if (base_prop != nullptr && icaltime_is_null_time(base)) {
    note("its start cannot be read: not imported");
    return out;
  }
  if (base_prop == nullptr && !todo) {
    note("it has no start date: not imported");
    return out;
  }
  if (!unknown_zone.empty())
    note("its time zone " + unknown_zone + " is unknown here: its times are taken as local times");
  if (base_prop != nullptr && base_prop == due_prop && !base.is_date) {
    // A task with only a due time: a day entry on that day.
    Date day;
    int minute;
    if (local_time(base, day, minute)) {
      note("it is due at " + clock_text(minute) + ": the time of day is not kept");
      base = ical_date(day);
    }
  }
  const bool timed = base_prop != nullptr && !base.is_date;

  std::unique_ptr<Item> item;
  Appointment* appt = nullptr;
  Notice* notice = nullptr;
  if (timed) {
    auto a = std::make_unique<Appointment>();
    appt = a.get();
    item = std::move(a);
  } else {
    auto n = std::make_unique<Notice>();
    notice = n.get();
    item = std::move(n);
  }
  item->set_text(text);

  // Length: of the appointment in minutes, of an all-day event in days.
  long span_seconds = -1;
  icalproperty* end_prop = icalcomponent_get_first_property(comp, todo ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
  icalproperty* dur_prop = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY);
  if (end_prop != nullptr && end_prop != base_prop) {
    const icaltimetype end = property_time(end_prop, comp, nullptr);
    if (!icaltime_is_null_time(end)) {
      span_seconds = static_cast<long>(seconds_of(end) - seconds_of(base));
      if (base.is_date && !end.is_date) span_seconds = -1;
    }
  } else if (dur_prop != nullptr) {
    span_seconds = icaldurationtype_as_int(icalproperty_get_duration(dur_prop));
  }
  int span_days = 1;
  if (appt != nullptr) {
    long minutes = span_seconds < 0 ? (todo ? 30 : 0) : (span_seconds + 59) / 60;
    if (minutes > 1440) {
      note("it lasts longer than a day: its length is cut to 24 hours");
      minutes = 1440;
    }
    appt->set_length(static_cast<int>(std::max(1L, minutes)));
  } else if (span_seconds >= 2 * 86400 && !todo) {
    span_days = static_cast<int>(span_seconds / 86400);
  }

  // The days.
  std::vector<Piece> pieces;
  Recurrence rec;
  int start_minute = -1;
  if (base_prop == nullptr) {
    DateSet s;
    s.SetDate(today);
    pieces.push_back({s, -1});
    note("it has no date: it is put on today, " + day_text(today));
  } else {
    rec = read_recurrence(comp, base, &unknown_zone);
    Date l0;
    int lm0;
    if (!in_date_range(base) || !local_time(base, l0, lm0)) {
      note(in_date_range(base) && (base.hour > 23 || base.minute > 59 || base.second > 60)
               ? "its time of day cannot be read: not imported"
               : "its date is no day of the years 1900 to 2400: not imported");
      return out;
    }
    start_minute = lm0;
    DateSet own;
    if (own_dates(comp, rec, timed, lm0, own)) {
      pieces.push_back({own, lm0});
    } else if (rec.rules.empty() && rec.exrules.empty()) {
      DateSet s;
      s.SetDate(l0);
      for (const icaltimetype& x : rec.exdates) {
        const icaltimetype t = in_zone_of(x, base);
        if (t.is_date ? (in_date_range(t) && date_of(t) == date_of(base)) : same_wall_time(t, base))
          s.DeleteOccurrence(l0);
      }
      if (s.IsEmpty()) note("its only date is excluded: it is kept without dates");
      pieces.push_back({s, lm0});
    } else {
      std::string reason;
      bool times_vary = false;
      Date from, to;
      if (exact_pieces(rec, pieces, reason, times_vary)) {
        if (pieces.size() > 1)
          note("its repetition is entered as " + std::to_string(pieces.size()) +
               " entries that together give its dates");
      } else if (times_vary && time_exception_pieces(rec, pieces, today, from, to)) {
        note("its time of day here is not always " + clock_text(lm0) +
             ", as the clocks change: from " + day_text(from) +
             " to " + day_text(to) + " its occurrences at other times are entered separately, " +
             "before and after they are kept at " + clock_text(lm0));
      } else {
        Date kept_until;
        bool cut = false;
        if (listed_pieces(rec, pieces, kept_until, cut)) {
          std::string s = "it repeats in a way this calendar cannot hold exactly (" + reason +
                          "): its dates up to " + day_text(kept_until) + " are entered as listed dates";
          if (cut) s += "; later dates are not kept";
          if (pieces.size() > 1) s += ", in " + std::to_string(pieces.size()) + " entries";
          note(s);
        } else {
          DateSet s;
          s.SetDate(l0);
          pieces.assign(1, {s, lm0});
          note("its repetition cannot be read (" + reason + "): only its first date is kept");
        }
      }
    }
    // Extra dates (RDATE): entries of their own where the rule lacks them.
    for (size_t k = 0; k < rec.rdates.size(); k++) {
      const icaltimetype& t = rec.rdates[k];
      Instance i;
      if (!local_time(t, i.day, i.minute)) {
        note("an extra date of it lies outside the years 1900 to 2400: not kept");
        continue;
      }
      if (!timed) {
        i.minute = -1;
      } else if (t.is_date) {
        i.minute = lm0;
      }
      bool present = false;
      for (const Piece& p : pieces) present = present || (p.minute == i.minute && p.set.Contains(i.day));
      if (present) continue;
      DateSet s;
      s.SetDate(i.day);
      int length = -1;
      if (timed && rec.rdate_seconds[k] >= 0)
        length = static_cast<int>(std::min(1440L, std::max(1L, (rec.rdate_seconds[k] + 59) / 60)));
      pieces.push_back({s, i.minute, length});
      note("its extra date " + day_text(i.day) +
           (i.minute >= 0 ? " at " + clock_text(i.minute) : std::string()) +
           " is entered separately");
    }
  }
  if (pieces.empty()) {
    pieces.push_back({DateSet(), start_minute});
    note("no date of it is left: it is kept without dates");
  }
  if (span_days > 1) {
    if (pieces.size() == 1 && !pieces[0].set.Repeats()) {
      Date d;
      if (pieces[0].set.FirstOccurrence(d)) {
        pieces[0].set.SetDayBasedRepeat(1, d);
        pieces[0].set.SetStart(d);
        pieces[0].set.SetFinish(d + span_days - 1);
        note("it lasts " + std::to_string(span_days) + " days: it is entered on each of them");
      }
    } else {
      note("it lasts " + std::to_string(span_days) +
           " days: only the first day of each repetition is kept");
    }
  }

  // Todo and done.
  if (todo) {
    item->set_todo(true);
    icalproperty* pc = icalcomponent_get_first_property(comp, ICAL_PERCENTCOMPLETE_PROPERTY);
    const bool done = icalcomponent_get_status(comp) == ICAL_STATUS_COMPLETED ||
                      icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY) != nullptr ||
                      (pc != nullptr && icalproperty_get_percentcomplete(pc) >= 100);
    item->set_done(done);
  }

  // Our own fields.
  std::string value;
  int number;
  if (find_x_value(comp, kXRemind, value) && parse_int(value, number)) item->set_remind(number);
  if (find_x_value(comp, kXHilite, value)) item->set_hilite(value);
  if (find_x_value(comp, kXOwner, value)) item->set_owner(value);
  if (notice != nullptr && find_x_value(comp, kXLength, value) && parse_int(value, number))
    notice->set_length(number);
  for (icalproperty* p : properties(comp, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    if (name == nullptr || std::strcmp(name, kXOption) != 0) continue;
    const char* option = icalproperty_get_parameter_as_string(p, kXName);
    if (option == nullptr || !x_value(p, value)) continue;
    if (!is_writable_item_option_name(*item, option)) {
      note(std::string("its option ") + option + " cannot be kept");
      continue;
    }
    item->store_option(option, value);
  }

  // Alarms, in minutes before the start.
  std::vector<int> raw;
  bool alarm_notes = false;
  for (icalcomponent* a : components(comp, ICAL_VALARM_COMPONENT)) {
    icalproperty* tp = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
    if (tp == nullptr) continue;
    if (appt == nullptr) {
      if (!alarm_notes) note("its alarms are not kept: it is an entry for the whole day");
      alarm_notes = true;
      continue;
    }
    const icaltriggertype trigger = icalproperty_get_trigger(tp);
    long before;  // seconds
    if (!icaltime_is_null_time(trigger.time)) {
      icaltimetype at = resolve_zone(trigger.time, tp, nullptr);
      before = static_cast<long>(seconds_of(base) - seconds_of(at));
    } else {
      before = -icaldurationtype_as_int(trigger.duration);
      icalparameter* related = icalproperty_get_first_parameter(tp, ICAL_RELATED_PARAMETER);
      if (related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END)
        before -= appt->length() * 60L;
    }
    if (before < 0) {
      note("an alarm of it after its start is not kept");
      continue;
    }
    raw.push_back(static_cast<int>(std::min(before, 1000000L) + 30) / 60);
  }
  if (appt != nullptr) {
    std::vector<int> own;
    if (find_x_value(comp, kXAlarms, value)) {
      const char* p = value.c_str();
      char* end;
      for (long v; (v = std::strtol(p, &end, 10)), end != p; p = end) own.push_back(static_cast<int>(v));
    }
    if (find_x(comp, kXAlarms) != nullptr && own == raw) {
      appt->set_alarms(own.data(), static_cast<int>(own.size()));
    } else if (!raw.empty()) {
      for (int& m : raw) {
        if (m > 60) {
          note("an alarm " + std::to_string(m) + " minutes before its start is moved to 60 minutes before");
          m = 60;
        }
      }
      appt->set_alarms(raw.data(), static_cast<int>(raw.size()));
    }
  }

  // The items: the first piece is the entry, the others copies of it.
  std::vector<std::unique_ptr<Item>> copies;
  for (size_t i = 1; i < pieces.size(); i++) copies.push_back(item->clone());
  out.items.push_back(std::move(item));
  for (auto& c : copies) out.items.push_back(std::move(c));
  for (size_t i = 0; i < pieces.size(); i++) {
    out.items[i]->dates() = pieces[i].set;
    if (Appointment* a = out.items[i]->as_appointment()) {
      if (pieces[i].minute >= 0) a->set_start(pieces[i].minute);
      if (pieces[i].length >= 0) a->set_length(pieces[i].length);
    }
  }
  return out;
}

}  // namespace vost
