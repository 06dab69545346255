// TZIDs to database zones, and zone definitions for export.
#include "ical/ical_zones.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "time/date.h"

namespace vost {

namespace {

// The Windows zone names and the zone the CLDR table (windowsZones.xml,
// territory "001") gives for each.
const char* const kWindowsZones[][2] = {
    {"Dateline Standard Time", "Etc/GMT+12"},
    {"UTC-11", "Etc/GMT+11"},
    {"Aleutian Standard Time", "America/Adak"},
    {"Hawaiian Standard Time", "Pacific/Honolulu"},
    {"Marquesas Standard Time", "Pacific/Marquesas"},
    {"Alaskan Standard Time", "America/Anchorage"},
    {"UTC-09", "Etc/GMT+9"},
    {"Pacific Standard Time (Mexico)", "America/Tijuana"},
    {"UTC-08", "Etc/GMT+8"},
    {"Pacific Standard Time", "America/Los_Angeles"},
    {"US Mountain Standard Time", "America/Phoenix"},
    {"Mountain Standard Time (Mexico)", "America/Mazatlan"},
    {"Mountain Standard Time", "America/Denver"},
    {"Yukon Standard Time", "America/Whitehorse"},
    {"Central America Standard Time", "America/Guatemala"},
    {"Central Standard Time", "America/Chicago"},
    {"Easter Island Standard Time", "Pacific/Easter"},
    {"Central Standard Time (Mexico)", "America/Mexico_City"},
    {"Canada Central Standard Time", "America/Regina"},
    {"SA Pacific Standard Time", "America/Bogota"},
    {"Eastern Standard Time (Mexico)", "America/Cancun"},
    {"Eastern Standard Time", "America/New_York"},
    {"Haiti Standard Time", "America/Port-au-Prince"},
    {"Cuba Standard Time", "America/Havana"},
    {"US Eastern Standard Time", "America/Indiana/Indianapolis"},
    {"Turks And Caicos Standard Time", "America/Grand_Turk"},
    {"Paraguay Standard Time", "America/Asuncion"},
    {"Atlantic Standard Time", "America/Halifax"},
    {"Venezuela Standard Time", "America/Caracas"},
    {"Central Brazilian Standard Time", "America/Cuiaba"},
    {"SA Western Standard Time", "America/La_Paz"},
    {"Pacific SA Standard Time", "America/Santiago"},
    {"Newfoundland Standard Time", "America/St_Johns"},
    {"Tocantins Standard Time", "America/Araguaina"},
    {"E. South America Standard Time", "America/Sao_Paulo"},
    {"SA Eastern Standard Time", "America/Cayenne"},
    {"Argentina Standard Time", "America/Argentina/Buenos_Aires"},
    {"Greenland Standard Time", "America/Godthab"},
    {"Montevideo Standard Time", "America/Montevideo"},
    {"Magallanes Standard Time", "America/Punta_Arenas"},
    {"Saint Pierre Standard Time", "America/Miquelon"},
    {"Bahia Standard Time", "America/Bahia"},
    {"UTC-02", "Etc/GMT+2"},
    {"Azores Standard Time", "Atlantic/Azores"},
    {"Cape Verde Standard Time", "Atlantic/Cape_Verde"},
    {"UTC", "Etc/UTC"},
    {"GMT Standard Time", "Europe/London"},
    {"Greenwich Standard Time", "Atlantic/Reykjavik"},
    {"Sao Tome Standard Time", "Africa/Sao_Tome"},
    {"Morocco Standard Time", "Africa/Casablanca"},
    {"W. Europe Standard Time", "Europe/Berlin"},
    {"Central Europe Standard Time", "Europe/Budapest"},
    {"Romance Standard Time", "Europe/Paris"},
    {"Central European Standard Time", "Europe/Warsaw"},
    {"W. Central Africa Standard Time", "Africa/Lagos"},
    {"Jordan Standard Time", "Asia/Amman"},
    {"GTB Standard Time", "Europe/Bucharest"},
    {"Middle East Standard Time", "Asia/Beirut"},
    {"Egypt Standard Time", "Africa/Cairo"},
    {"E. Europe Standard Time", "Europe/Chisinau"},
    {"Syria Standard Time", "Asia/Damascus"},
    {"West Bank Standard Time", "Asia/Hebron"},
    {"South Africa Standard Time", "Africa/Johannesburg"},
    {"FLE Standard Time", "Europe/Kiev"},
    {"Israel Standard Time", "Asia/Jerusalem"},
    {"South Sudan Standard Time", "Africa/Juba"},
    {"Kaliningrad Standard Time", "Europe/Kaliningrad"},
    {"Sudan Standard Time", "Africa/Khartoum"},
    {"Libya Standard Time", "Africa/Tripoli"},
    {"Namibia Standard Time", "Africa/Windhoek"},
    {"Arabic Standard Time", "Asia/Baghdad"},
    {"Turkey Standard Time", "Europe/Istanbul"},
    {"Arab Standard Time", "Asia/Riyadh"},
    {"Belarus Standard Time", "Europe/Minsk"},
    {"Russian Standard Time", "Europe/Moscow"},
    {"E. Africa Standard Time", "Africa/Nairobi"},
    {"Volgograd Standard Time", "Europe/Volgograd"},
    {"Iran Standard Time", "Asia/Tehran"},
    {"Arabian Standard Time", "Asia/Dubai"},
    {"Astrakhan Standard Time", "Europe/Astrakhan"},
    {"Azerbaijan Standard Time", "Asia/Baku"},
    {"Russia Time Zone 3", "Europe/Samara"},
    {"Mauritius Standard Time", "Indian/Mauritius"},
    {"Saratov Standard Time", "Europe/Saratov"},
    {"Georgian Standard Time", "Asia/Tbilisi"},
    {"Caucasus Standard Time", "Asia/Yerevan"},
    {"Afghanistan Standard Time", "Asia/Kabul"},
    {"West Asia Standard Time", "Asia/Tashkent"},
    {"Ekaterinburg Standard Time", "Asia/Yekaterinburg"},
    {"Pakistan Standard Time", "Asia/Karachi"},
    {"Qyzylorda Standard Time", "Asia/Qyzylorda"},
    {"India Standard Time", "Asia/Kolkata"},
    {"Sri Lanka Standard Time", "Asia/Colombo"},
    {"Nepal Standard Time", "Asia/Kathmandu"},
    {"Central Asia Standard Time", "Asia/Almaty"},
    {"Bangladesh Standard Time", "Asia/Dhaka"},
    {"Omsk Standard Time", "Asia/Omsk"},
    {"Myanmar Standard Time", "Asia/Yangon"},
    {"SE Asia Standard Time", "Asia/Bangkok"},
    {"Altai Standard Time", "Asia/Barnaul"},
    {"W. Mongolia Standard Time", "Asia/Hovd"},
    {"North Asia Standard Time", "Asia/Krasnoyarsk"},
    {"N. Central Asia Standard Time", "Asia/Novosibirsk"},
    {"Tomsk Standard Time", "Asia/Tomsk"},
    {"China Standard Time", "Asia/Shanghai"},
    {"North Asia East Standard Time", "Asia/Irkutsk"},
    {"Singapore Standard Time", "Asia/Singapore"},
    {"W. Australia Standard Time", "Australia/Perth"},
    {"Taipei Standard Time", "Asia/Taipei"},
    {"Ulaanbaatar Standard Time", "Asia/Ulaanbaatar"},
    {"Aus Central W. Standard Time", "Australia/Eucla"},
    {"Transbaikal Standard Time", "Asia/Chita"},
    {"Tokyo Standard Time", "Asia/Tokyo"},
    {"North Korea Standard Time", "Asia/Pyongyang"},
    {"Korea Standard Time", "Asia/Seoul"},
    {"Yakutsk Standard Time", "Asia/Yakutsk"},
    {"Cen. Australia Standard Time", "Australia/Adelaide"},
    {"AUS Central Standard Time", "Australia/Darwin"},
    {"E. Australia Standard Time", "Australia/Brisbane"},
    {"AUS Eastern Standard Time", "Australia/Sydney"},
    {"West Pacific Standard Time", "Pacific/Port_Moresby"},
    {"Tasmania Standard Time", "Australia/Hobart"},
    {"Vladivostok Standard Time", "Asia/Vladivostok"},
    {"Lord Howe Standard Time", "Australia/Lord_Howe"},
    {"Bougainville Standard Time", "Pacific/Bougainville"},
    {"Russia Time Zone 10", "Asia/Srednekolymsk"},
    {"Magadan Standard Time", "Asia/Magadan"},
    {"Norfolk Standard Time", "Pacific/Norfolk"},
    {"Sakhalin Standard Time", "Asia/Sakhalin"},
    {"Central Pacific Standard Time", "Pacific/Guadalcanal"},
    {"Russia Time Zone 11", "Asia/Kamchatka"},
    {"New Zealand Standard Time", "Pacific/Auckland"},
    {"UTC+12", "Etc/GMT-12"},
    {"Fiji Standard Time", "Pacific/Fiji"},
    {"Chatham Islands Standard Time", "Pacific/Chatham"},
    {"UTC+13", "Etc/GMT-13"},
    {"Tonga Standard Time", "Pacific/Tongatapu"},
    {"Samoa Standard Time", "Pacific/Apia"},
    {"Line Islands Standard Time", "Pacific/Kiritimati"},
};

// Looks up a Windows name by exact, case-sensitive match. The table is built on the first call and
// kept for the life of the process; its values point at the string literals above, so nothing is
// copied for them.
const tz::Zone* windows_zone(const std::string& name) {
  static std::unordered_map<std::string, const char*>* table = nullptr;
  if (table == nullptr) {
    table = new std::unordered_map<std::string, const char*>();
    for (const auto& row : kWindowsZones) table->emplace(row[0], row[1]);
  }
  auto it = table->find(name);
  // Null has two causes: the name is not in the table, or tz::find does not know the zone the
  // table gives for it.
  return it != table->end() ? tz::find(it->second) : nullptr;
}

// The wall clock in force, set and restored by WallClockZone and read by local_time through its
// static accessors. Both are null outside the life of such an object. They are shared by the whole
// process, and neither pointer is owned here.
const tz::Zone* g_zone = nullptr;
const icaltimezone* g_base = nullptr;

}  // namespace

const tz::Zone* zone_of_tzid(const char* tzid) {
  if (tzid == nullptr || *tzid == '\0') return nullptr;
  std::string name = tzid;
  // Some programs quote the name, or put a path of their own before it
  // ("/example.org/20050126_1/Europe/Berlin"): try each tail.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  // Windows names are matched whole and before the tails are tried, so "UTC" is looked up as
  // "Etc/UTC".
  if (const tz::Zone* z = windows_zone(name)) return z;
  for (size_t at = 0; at != std::string::npos; at = name.find('/', at + 1)) {
    // The first round starts at 0, where there may be no slash to skip; later rounds start at a
    // slash. "/example.org/20050126_1/Europe/Berlin" is tried without its first slash, then from
    // "20050126_1", then as "Europe/Berlin". Longer tails come first, so
    // "America/Argentina/Buenos_Aires" is found whole.
    const std::string tail = name.substr(name[at] == '/' ? at + 1 : at);
    if (tail.empty()) continue;
    if (const tz::Zone* z = tz::find(tail)) return z;
  }
  return nullptr;
}

// Finds the database zone behind a time from the most direct evidence to the least: UTC itself,
// the TZID parameter of the property, the TZID of the attached zone, and last the place named in
// the zone's definition. DATE values, null times and floating times have no zone and give null, as
// does a zone none of these names identify.
const tz::Zone* database_zone(const icaltimetype& t, icalproperty* prop) {
  if (t.is_date || icaltime_is_null_time(t)) return nullptr;
  if (icaltime_is_utc(t)) return tz::find("UTC");
  if (t.zone == nullptr) return nullptr;
  icalparameter* param =
      prop != nullptr ? icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER) : nullptr;
  // prop may be null when the caller has just the time; the search then begins with the attached
  // zone. An unknown TZID here is no failure either, as the later sources may still name a known
  // zone.
  if (param != nullptr) {
    if (const tz::Zone* z = zone_of_tzid(icalparameter_get_tzid(param))) return z;
  }
  icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
  if (const tz::Zone* z = zone_of_tzid(icaltimezone_get_tzid(zone))) return z;
  // A file's own definition may name its place (X-LIC-LOCATION).
  if (icalcomponent* c = icaltimezone_get_component(zone)) {
    icalproperty* loc = icalcomponent_get_first_property(c, ICAL_X_PROPERTY);
    // A definition can hold several X properties in any order, so the walk goes on past other
    // names and past a location the database does not know.
    for (; loc != nullptr; loc = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
      const char* x = icalproperty_get_x_name(loc);
      if (x != nullptr && std::strcmp(x, "X-LIC-LOCATION") == 0)
        if (const tz::Zone* z = zone_of_tzid(icalproperty_get_x(loc))) return z;
    }
  }
  return nullptr;
}

namespace {

// One part of a zone definition (a STANDARD or DAYLIGHT component).
struct Observance {
  // Because it is on the clock before the change, its hour can go straight into a POSIX rule,
  // which states change times on that same clock.
  icaltimetype start;  // DTSTART, on the clock of the offset before
  int offset_from = 0;
  int offset_to = 0;
  std::string name;     // TZNAME
  // While this is false, month, week and weekday stay 0 and mean nothing.
  bool yearly = false;  // repeats every year without end, as below
  int month = 0;        // 1 to 12
  int week = 0;         // 1 to 4, 5 for the last
  int weekday = 0;      // 0 Sunday to 6 Saturday
};

// libical ends the lists of a recurrence rule with this value, so a list whose first entry is kEnd
// is absent, and one whose second entry is kEnd has a single element.
constexpr short kEnd = ICAL_RECURRENCE_ARRAY_MAX;

// The week of the month a list of days of the month names, as a yearly
// rule of the form "BYMONTHDAY=8,9,10,11,12,13,14;BYDAY=SU" gives it (the
// second Sunday): 1 to 4, 5 for the last seven days; 0 for another list.
int week_of_days(const short* days) {
  int n = 0;
  while (n < ICAL_BY_MONTHDAY_SIZE && days[n] != kEnd) n++;
  // Seven days in a row hold each weekday exactly once, which is what lets such a list stand for a
  // week number. Fewer or more days would not pick one day a month.
  if (n != 7) return 0;
  for (int k = 1; k < 7; k++)
    if (days[k] != days[0] + k) return 0;
  // The list -7 to -1 is the last seven days of the month, whatever its length.
  if (days[0] == -7) return 5;
  // The accepted lists start on day 1, 8, 15 or 22, giving (1 + 6) / 7 = 1 up to (22 + 6) / 7 = 4.
  // A list from day 5 would straddle two weeks of the rule's counting: (5 - 1) % 7 is 4, so it
  // gives 0.
  return days[0] >= 1 && days[0] <= 22 && (days[0] - 1) % 7 == 0 ? (days[0] + 6) / 7 : 0;
}

// Reads one part; false for what a POSIX rule cannot hold.
bool read_observance(icalcomponent* c, Observance& o) {
  // Without a start the part can neither be ordered against the others nor give the hour of its
  // change.
  o.start = icalcomponent_get_dtstart(c);
  if (icaltime_is_null_time(o.start)) return false;
  icalproperty* from = icalcomponent_get_first_property(c, ICAL_TZOFFSETFROM_PROPERTY);
  icalproperty* to = icalcomponent_get_first_property(c, ICAL_TZOFFSETTO_PROPERTY);
  if (from == nullptr || to == nullptr) return false;
  o.offset_from = icalproperty_get_tzoffsetfrom(from);
  o.offset_to = icalproperty_get_tzoffsetto(to);
  if (icalproperty* n = icalcomponent_get_first_property(c, ICAL_TZNAME_PROPERTY))
    if (const char* text = icalproperty_get_tzname(n)) o.name = text;
  icalproperty* rule = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
  // A part without a rule is still readable: yearly stays false, and posix_rule may use it as the
  // latest part.
  if (rule == nullptr) return true;
  if (icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY) != nullptr) return false;
  const icalrecurrencetype r = icalproperty_get_rrule(rule);
  // A rule with an end is accepted but not marked yearly, so its month and weekday never reach a
  // POSIX rule; its start and offsets still count when the latest part is chosen.
  if (!icaltime_is_null_time(r.until) || r.count != 0) return true;  // a rule of the past
  if (r.freq != ICAL_YEARLY_RECURRENCE || r.interval > 1) return false;
  // The POSIX form names one month, one week and one weekday per change. The tests here and below
  // therefore ask for exactly one BYMONTH and one BYDAY entry, and no BYSETPOS.
  if (r.by_month[0] == kEnd || r.by_month[1] != kEnd) return false;
  if (r.by_day[0] == kEnd || r.by_day[1] != kEnd || r.by_set_pos[0] != kEnd) return false;
  o.month = r.by_month[0];
  // libical numbers the weekdays from 1 for Sunday, while POSIX counts from 0.
  o.weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[0])) - 1;
  // The position is the number in front of the weekday: 2 for "2SU", -1 for "-1SU" and 0 for a
  // plain "SU". A plain weekday is usable when BYMONTHDAY narrows it to one week.
  int week = icalrecurrencetype_day_position(r.by_day[0]);
  if (week == 0) {
    week = week_of_days(r.by_month_day);
  } else if (r.by_month_day[0] != kEnd) {
    // A numbered weekday combined with days of the month would hold in some years and not in
    // others.
    return false;
  } else if (week == -1) {
    // POSIX writes the last such weekday of a month as week 5.
    week = 5;
  } else if (week < 1 || week > 4) {
    return false;
  }
  // A week of 0 comes from week_of_days refusing its list. The fields of o are filled for good
  // after this check, and yearly is set last.
  if (week == 0 || o.month < 1 || o.month > 12 || o.weekday < 0 || o.weekday > 6) return false;
  o.week = week;
  o.yearly = true;
  return true;
}

std::string two_digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// A POSIX rule's offset: hours west of UTC, with minutes and seconds when
// there are any.
std::string posix_offset(int seconds_east) {
  // POSIX counts west as positive, the reverse of iCalendar: 3600 seconds east gives "-1", 19800
  // gives "-5:30", and -12600 gives "3:30".
  const int west = -seconds_east;
  const int a = std::abs(west);
  std::string out = (west < 0 ? "-" : "") + std::to_string(a / 3600);
  // The minutes are tested against the whole remainder of the hour, so that seconds alone still
  // bring a minutes field with them: 3630 seconds west is "1:00:30", not "1:30".
  if (a % 3600 != 0) out += ":" + two_digits(a % 3600 / 60);
  if (a % 60 != 0) out += ":" + two_digits(a % 60);
  return out;
}

// A POSIX rule's zone name: the definition's TZNAME when it is three
// letters or more, else a quoted name of its letters, digits and signs, or
// of the offset.
std::string posix_name(const std::string& name, int seconds_east) {
  // An unquoted POSIX name may hold letters alone, so "CET" passes as it is and "+03" needs the
  // angle brackets.
  const bool letters =
      name.size() >= 3 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      });
  if (letters) return name;
  std::string inner;
  for (char c : name)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '-')
      inner += c;
  // POSIX asks for at least three characters. A missing or too short name is replaced by the
  // offset, here with east as positive: 19800 gives "<+0530>", although the offset written after
  // it is "-5:30".
  if (inner.size() < 3) {
    const int a = std::abs(seconds_east);
    inner = (seconds_east < 0 ? "-" : "+") + two_digits(a / 3600) + two_digits(a % 3600 / 60);
  }
  return "<" + inner + ">";
}

// The last Sunday of March at 02:00 becomes "M3.5.0/2", and at 02:30 "M3.5.0/2:30". Minutes are
// also written when just the seconds are not zero, to keep the seconds in third place.
std::string posix_change(const Observance& o) {
  std::string out = "M" + std::to_string(o.month) + "." + std::to_string(o.week) + "." +
                    std::to_string(o.weekday) + "/" + std::to_string(o.start.hour);
  if (o.start.minute != 0 || o.start.second != 0) out += ":" + two_digits(o.start.minute);
  if (o.start.second != 0) out += ":" + two_digits(o.start.second);
  return out;
}

// The POSIX rule of a definition's present parts: its two yearly rules
// without end, or, without such rules, its latest part. Empty when the
// definition has parts a rule cannot hold.
std::string posix_rule(icalcomponent* definition) {
  std::vector<Observance> parts;
  for (icalcomponent* c = icalcomponent_get_first_component(definition, ICAL_ANY_COMPONENT);
       c != nullptr; c = icalcomponent_get_next_component(definition, ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind kind = icalcomponent_isa(c);
    if (kind != ICAL_XSTANDARD_COMPONENT && kind != ICAL_XDAYLIGHT_COMPONENT) continue;
    Observance o;
    // One part that cannot be read spoils the whole definition, since a rule built from the rest
    // would silently leave out a change.
    if (!read_observance(c, o)) return std::string();
    parts.push_back(o);
  }
  if (parts.empty()) return std::string();
  // These pointers lead into parts, so parts must not grow after this point.
  std::vector<const Observance*> yearly;
  for (const Observance& o : parts)
    if (o.yearly) yearly.push_back(&o);
  if (yearly.size() == 2) {
    const Observance* standard = yearly[0];
    const Observance* daylight = yearly[1];
    // The part that leads to the smaller offset is taken as standard time, whatever the components
    // are called and in whichever order they stand.
    if (standard->offset_to > daylight->offset_to) std::swap(standard, daylight);
    if (standard->offset_to == daylight->offset_to) return std::string();
    // The two parts must fit together as a cycle, each starting from the offset the other ends
    // with; otherwise some third offset would lie between them, which the rule has no room for.
    if (standard->offset_from != daylight->offset_to ||
        daylight->offset_from != standard->offset_to)
      return std::string();
    // For Berlin's usual definition this gives "CET-1CEST-2,M3.5.0/2,M10.5.0/3": standard name and
    // offset, daylight name and offset, the change to daylight time, the change back.
    return posix_name(standard->name, standard->offset_to) + posix_offset(standard->offset_to) +
           posix_name(daylight->name, daylight->offset_to) + posix_offset(daylight->offset_to) +
           "," + posix_change(*daylight) + "," + posix_change(*standard);
  }
  // One yearly part, or more than two, has no POSIX form.
  if (!yearly.empty()) return std::string();
  const Observance* latest = &parts[0];
  // The part that starts last gives a zone of fixed offset. The comparison is strict, so of two
  // parts with the same start the earlier one in the file is kept.
  for (const Observance& o : parts)
    if (icaltime_compare(o.start, latest->start) > 0) latest = &o;
  return posix_name(latest->name, latest->offset_to) + posix_offset(latest->offset_to);
}

int64_t year_start(int year) {
  return tz::day_start_utc(Date(1, Month(1), year).DayNumber());
}

// Whether `rule` gives the offsets of the definition at every one of its
// own clock changes, and in the middle of winter and summer, of each year
// from `first_year` to 2037.
bool rule_agrees(const tz::Zone& rule, icaltimezone* zone, int first_year) {
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  // Asks libical what offset the file's definition gives at a moment, passed as a UTC time; the
  // daylight flag it also returns is not used.
  const auto offset_of_file = [&](int64_t at) {
    icaltimetype t = icaltime_from_timet_with_zone(static_cast<time_t>(at), 0, utc);
    int daylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &t, &daylight);
  };
  for (int year = std::max(first_year, 1970); year <= 2037; year++) {
    const int64_t from = year_start(year), to = year_start(year + 1);
    // The two fixed samples lie 12 hours into 15 January and into 15 or 16 July, depending on the
    // leap year. They also cover a rule without clock changes, which adds no further samples.
    std::vector<int64_t> at = {from + 14 * tz::kSecondsPerDay + 43200,
                               from + 196 * tz::kSecondsPerDay + 43200};
    for (const tz::Zone::Change& c : rule.changes(from, to)) {
      // Sampling an hour to each side of a change tests its moment as well as its offsets: a
      // definition that changes two hours early already differs at the first sample, and one that
      // changes two hours late still differs at the second.
      at.push_back(c.at - 3600);
      at.push_back(c.at + 3600);
    }
    for (int64_t t : at)
      if (offset_of_file(t) != rule.offset_at(t)) return false;
  }
  return true;
}

}  // namespace

// Recognises a file's own zone definition by rewriting it as a POSIX rule and keeping that rule if
// rule_agrees finds the same offsets from first_year on. Null when there is no definition, no rule
// can hold it, or the offsets differ.
const tz::Zone* zone_of_definition(icaltimezone* zone, int first_year) {
  if (zone == nullptr) return nullptr;
  icalcomponent* definition = icaltimezone_get_component(zone);
  if (definition == nullptr) return nullptr;
  // Clamping before the key is made lets all years before 1970 share one entry.
  first_year = std::max(first_year, 1970);
  // Each definition is looked at once per year it is asked from.
  static auto* known = new std::unordered_map<std::string, std::string>();
  char* text = icalcomponent_as_ical_string_r(definition);
  // The key holds the full text of the definition rather than its TZID, because two files may
  // define the same TZID differently.
  std::string key = std::to_string(first_year) + "\n" + (text != nullptr ? text : "");
  // The _r form of the libical call hands its buffer to the caller.
  std::free(text);
  auto it = known->find(key);
  if (it == known->end()) {
    std::string rule = posix_rule(definition);
    const tz::Zone* made = rule.empty() ? nullptr : tz::rule(rule);
    // A refused rule is stored as an empty string, so the costly comparison is not repeated for a
    // definition that has already failed.
    if (made == nullptr || !rule_agrees(*made, zone, first_year)) rule.clear();
    it = known->emplace(std::move(key), std::move(rule)).first;
  }
  return it->second.empty() ? nullptr : tz::rule(it->second);
}

namespace {

// The VTIMEZONE of a zone given by a POSIX rule: a standard part and, when
// the clocks change, a daylight part, each repeating every year as the rule
// says from its first change in 1970 on.
icalcomponent* vtimezone_of_rule(const std::string& name, const tz::Zone& zone) {
  static const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  // Writes a count of local seconds as an iCalendar date and time. The caller has already added
  // the offset, so splitting the count into days and seconds gives wall-clock fields and not UTC.
  const auto stamp = [](int64_t local) {
    const int64_t since = local - tz::day_start_utc(0);
    const int32_t day = static_cast<int32_t>(since / tz::kSecondsPerDay);
    const int64_t second = since % tz::kSecondsPerDay;
    const Date d(day);
    return std::to_string(d.GetYear()) + two_digits(d.GetMonth().Index()) +
           two_digits(d.GetMDay()) + "T" + two_digits(static_cast<int>(second / 3600)) +
           two_digits(static_cast<int>(second % 3600 / 60)) + two_digits(static_cast<int>(second % 60));
  };
  // iCalendar signs offsets with east as positive, unlike posix_offset: 3600 gives "+0100" here.
  // Seconds follow when there are any.
  const auto offset = [](int seconds) {
    const int a = std::abs(seconds);
    std::string out = (seconds < 0 ? "-" : "+") + two_digits(a / 3600) + two_digits(a % 3600 / 60);
    if (a % 60 != 0) out += two_digits(a % 60);
    return out;
  };
  const int64_t from = year_start(1970);
  const std::vector<tz::Zone::Change> changes = zone.changes(from, year_start(1971));
  std::string text = "BEGIN:VTIMEZONE\r\nTZID:" + name + "\r\n";
  // With no change in 1970 the zone has one fixed offset. The standard part is then written with
  // equal offsets before and after, as both properties are required.
  if (changes.empty()) {
    const int off = zone.offset_at(from);
    text += "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + offset(off) +
            "\r\nTZOFFSETTO:" + offset(off) + "\r\nTZNAME:" + zone.abbreviation_at(from) +
            "\r\nEND:STANDARD\r\n";
  } else {
    // The rule's two changes, "Mm.w.d[/time]" after the first and second
    // comma: to daylight time, then back.
    const size_t comma = name.find(',');
    // Null is returned for a zone that changes its clocks but does not have exactly two changes in
    // the year, or whose name holds no change rules to copy.
    if (changes.size() != 2 || comma == std::string::npos) return nullptr;
    // From "CET-1CEST-2,M3.5.0/2,M10.5.0/3" this takes "M3.5.0/2" and "M10.5.0/3".
    const std::string parts[2] = {name.substr(comma + 1, name.find(',', comma + 1) - comma - 1),
                                  name.substr(name.find(',', comma + 1) + 1)};
    for (const tz::Zone::Change& c : changes) {
      // The changes come in the order of the calendar, and in the southern hemisphere the return
      // to standard time is the first of the year. The direction of the offset therefore picks the
      // matching part, not the index.
      const bool daylight = c.offset_after > c.offset_before;
      int month, week, weekday;
      // The scan stops before "/time"; the hour is taken from the change itself through DTSTART.
      // Changes given as days of the year do not start with M and end in null.
      if (std::sscanf(parts[daylight ? 0 : 1].c_str(), "M%d.%d.%d", &month, &week, &weekday) != 3 ||
          month < 1 || month > 12 || week < 1 || week > 5 || weekday < 0 || weekday > 6)
        return nullptr;
      const char* kind = daylight ? "DAYLIGHT" : "STANDARD";
      // Adding the offset before the change gives the clock that DTSTART is stated on: for Berlin,
      // 01:00 UTC on 29 March 1970 plus 3600 seconds is written 19700329T020000.
      text += std::string("BEGIN:") + kind + "\r\nDTSTART:" + stamp(c.at + c.offset_before) +
              "\r\nRRULE:FREQ=YEARLY;BYMONTH=" + std::to_string(month) +
              ";BYDAY=" + (week == 5 ? "-1" : std::to_string(week)) + kDays[weekday] +
              "\r\nTZOFFSETFROM:" + offset(c.offset_before) + "\r\nTZOFFSETTO:" +
              offset(c.offset_after) + "\r\nTZNAME:" + c.abbreviation_after + "\r\nEND:" + kind +
              "\r\n";
    }
  }
  text += "END:VTIMEZONE\r\n";
  // The new component belongs to the caller.
  return icalcomponent_new_from_string(text.c_str());
}

}  // namespace

// Gives the VTIMEZONE to export for a name, which may be a database zone or a POSIX rule such as
// zone_of_definition finds. Null when neither reading works or libical has no definition for it.
// The caller owns the result and must free it or add it to a component.
icalcomponent* vtimezone_for(const std::string& name) {
  if (tz::find(name) == nullptr) {
    const tz::Zone* rule = tz::rule(name);
    return rule != nullptr ? vtimezone_of_rule(name, *rule) : nullptr;
  }
  icaltimezone* zone = icaltimezone_get_builtin_timezone(name.c_str());
  if (zone == nullptr) return nullptr;
  icalcomponent* c = icaltimezone_get_component(zone);
  if (c == nullptr) return nullptr;
  // The built-in definition belongs to libical and is used by other lookups, so the renaming below
  // is done on a copy.
  icalcomponent* copy = icalcomponent_new_clone(c);
  icalproperty* id = icalcomponent_get_first_property(copy, ICAL_TZID_PROPERTY);
  // libical's built-in definitions may carry a TZID with a prefix of its own. It is replaced so
  // that TZID parameters written with name refer to this component.
  if (id != nullptr) icalproperty_set_tzid(id, name.c_str());
  return copy;
}

// Puts zone and base in force for the life of the object and remembers the pair before it, so
// scopes can nest. The objects must be destroyed in the reverse order of their creation, and what
// the pointers lead to must outlive them.
WallClockZone::WallClockZone(const tz::Zone* zone, const icaltimezone* base)
    : saved_zone_(g_zone), saved_base_(g_base) {
  g_zone = zone;
  g_base = base;
}

// Restores the outer pair, which is null for the outermost scope, and local_time then goes back to
// the system's zone.
WallClockZone::~WallClockZone() {
  g_zone = saved_zone_;
  g_base = saved_base_;
}

const tz::Zone* WallClockZone::zone() { return g_zone; }
// local_time compares this by address with a time's zone: a match means the time is already on the
// wall clock and needs no conversion.
const icaltimezone* WallClockZone::base() { return g_base; }

}  // namespace vost
