// Reading an iCalendar file into items.
#include "ical/ical_import.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "calendar/dateset_kinds.h"
#include "calendar/file_format.h"
#include "calendar/lexer.h"
#include "calendar/series.h"
#include "ical/ical_dates.h"
#include "ical/ical_zones.h"
#include "platform/read_file.h"

namespace vost {

namespace {

// How far a rule in a time zone is compared with libical's expansion
// (enough to see the clocks change twice), and how many days a rule with no
// exact form keeps as listed days.
constexpr int kCheckInstances = 200;
constexpr int kCheckDays = 3 * 366;
constexpr int kListedInstances = 2000;
constexpr long kListedDeletions = 1500;
// Iterating a rule to its end (COUNT, UNTIL) stops after this many instances.
constexpr int kIterateLimit = 400000;

// ------------------------------------------------------ Days of a component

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
        // A rule of one set at one time of day keeps its COUNT, where the
        // set counted from its start ends on the same day.
        if (bounded && rule.count > 0 && r.rules.size() == 1 && imported.sets.size() == 1 &&
            minutes.size() == 1) {
          p.set.SetCount(rule.count);
          if (p.set.finish() != finish) p.set.SetFinish(finish);
        }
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
  const bool floating = !base.is_date && base.zone == nullptr && !icaltime_is_null_time(base);
  for (icalproperty* p : properties(comp, ICAL_EXDATE_PROPERTY)) {
    icaltimetype t = property_time(p, comp, unknown);
    if (icaltime_is_null_time(t)) continue;
    // Beside a floating start, a date left out in UTC or in a zone names
    // that start's wall time, as libical reads it too (the standard wants
    // the two of one kind; some programs write UTC all the same).
    if (floating && !t.is_date) t.zone = nullptr;
    r.exdates.push_back(t);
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
  // Our text has the finish of a count, not the count; the rule has it.
  if (r.rules.size() == 1 && r.rules[0].count > 0) {
    const Date finish = set.finish();
    set.SetCount(r.rules[0].count);
    if (set.finish() != finish) return false;
  }
  if (r.base.zone != nullptr || (r.base.is_date != 0) == timed) return false;
  const IcalDates e = export_dates(set);
  if (date_of(r.base) != (e.any ? e.first : Date::First())) return false;
  if (timed && minute_of(r.base) != minute) return false;
  if (e.repeats != (r.rules.size() == 1)) return false;
  if (e.repeats) {
    const std::string rule = rule_text(e, timed);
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

// ------------------------------------------------- One component, by steps

using Notes = std::vector<std::string>;

// The entry's text and uid: from SUMMARY, DESCRIPTION and UID, or our own
// exact copies where those still read back as what the standard properties
// say (another program that changed the text changed those too).
// A DESCRIPTION is the entry's notes, unless it begins with the SUMMARY
// line: then it is the whole text (as this program writes a text of several
// lines that has no notes). Our exact notes (X-VOST-NOTES) say the first.
// LOCATION is the location.
void read_text_and_uid(icalcomponent* comp, std::string& text, std::string& notes,
                       std::string& location, std::string& uid) {
  icalproperty* sp = icalcomponent_get_first_property(comp, ICAL_SUMMARY_PROPERTY);
  icalproperty* dp = icalcomponent_get_first_property(comp, ICAL_DESCRIPTION_PROPERTY);
  icalproperty* lp = icalcomponent_get_first_property(comp, ICAL_LOCATION_PROPERTY);
  const char* s = sp != nullptr ? icalproperty_get_summary(sp) : nullptr;
  const char* d = dp != nullptr ? icalproperty_get_description(dp) : nullptr;
  const char* l = lp != nullptr ? icalproperty_get_location(lp) : nullptr;
  const std::string summary = s != nullptr ? s : "", description = d != nullptr ? d : "";
  std::string exact;
  notes.clear();
  if (find_x_value(comp, kXNotes, exact) && trimmed(cleaned(exact)) == trimmed(description)) {
    notes = exact;
    text = summary;
    if (find_x_value(comp, kXText, exact) && trimmed(first_line(cleaned(exact))) == summary)
      text = exact;
  } else if (!description.empty() && !summary.empty() &&
             trimmed(first_line(description)) != summary) {
    text = summary;
    notes = description;
  } else {
    text = joined_text(summary, description);
    if (find_x_value(comp, kXText, exact) && text_read_back(exact) == text) text = exact;
  }
  location = l != nullptr ? l : "";
  if (find_x_value(comp, kXLocation, exact) && trimmed(cleaned(exact)) == location)
    location = exact;
  if (find_x_value(comp, kXUid, exact) && trimmed(cleaned(exact)) == uid) uid = exact;
}

// Where a component starts.
struct Start {
  // DTSTART, or the DUE of a task that has none; null for an undated task.
  icalproperty* prop = nullptr;
  icaltimetype base = icaltime_null_time();  // its time, zone resolved
  std::string unknown_zone;                  // a TZID known nowhere
  bool timed = false;                        // an appointment, not a notice
};

// Reads the start. False, with the reason noted, when the component cannot
// be imported. A task with only a due time becomes a day entry on that day.
bool read_start(icalcomponent* comp, bool todo, Start& s, Notes& notes) {
  icalproperty* start_prop = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
  icalproperty* due_prop =
      todo ? icalcomponent_get_first_property(comp, ICAL_DUE_PROPERTY) : nullptr;
  s.prop = start_prop != nullptr ? start_prop : due_prop;
  if (s.prop != nullptr) s.base = property_time(s.prop, comp, &s.unknown_zone);
  if (s.prop != nullptr && icaltime_is_null_time(s.base)) {
    notes.push_back("its start cannot be read: not imported");
    return false;
  }
  if (s.prop == nullptr && !todo) {
    notes.push_back("it has no start date: not imported");
    return false;
  }
  if (!s.unknown_zone.empty())
    notes.push_back("its time zone " + s.unknown_zone +
                    " is unknown here: its times are taken as local times");
  if (s.prop != nullptr && s.prop == due_prop && !s.base.is_date) {
    Date day;
    int minute;
    if (local_time(s.base, day, minute)) {
      notes.push_back("it is due at " + clock_text(minute) + ": the time of day is not kept");
      s.base = ical_date(day);
    }
  }
  s.timed = s.prop != nullptr && !s.base.is_date;
  return true;
}

// The length of the component: an appointment's in minutes is set on
// `appt` (at most a day; a task without one lasts 30 minutes); for an
// all-day event the number of days is the result (1 for anything else).
int read_length(icalcomponent* comp, bool todo, const Start& s, Appointment* appt, Notes& notes) {
  long span_seconds = -1;
  icalproperty* end_prop =
      icalcomponent_get_first_property(comp, todo ? ICAL_DUE_PROPERTY : ICAL_DTEND_PROPERTY);
  icalproperty* dur_prop = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY);
  if (end_prop != nullptr && end_prop != s.prop) {
    const icaltimetype end = property_time(end_prop, comp, nullptr);
    if (!icaltime_is_null_time(end)) {
      span_seconds = static_cast<long>(seconds_of(end) - seconds_of(s.base));
      if (s.base.is_date && !end.is_date) span_seconds = -1;
    }
  } else if (dur_prop != nullptr) {
    span_seconds = icaldurationtype_as_int(icalproperty_get_duration(dur_prop));
  }
  if (appt != nullptr) {
    long minutes = span_seconds < 0 ? (todo ? 30 : 0) : (span_seconds + 59) / 60;
    if (minutes > Item::kMaxLength) {
      notes.push_back("it lasts longer than " + std::to_string(Item::kMaxLength / 1440) +
                      " days: its length is cut to that");
      minutes = Item::kMaxLength;
    }
    appt->set_length(static_cast<int>(std::max(1L, minutes)));
    return 1;
  }
  // No span is longer than the days a calendar holds (DTEND may lie in
  // the year 9999).
  if (span_seconds >= 2 * 86400 && !todo)
    return static_cast<int>(std::min(span_seconds / 86400, 1L + (Date::Last() - Date::First())));
  return 1;
}

// The pieces of a component that repeats by rules (RRULE, EXRULE): exact
// where they can be, else with the occurrences at other times of day
// entered aside, else as listed days, else its first day alone.
void rule_pieces(const Recurrence& rec, Date l0, int lm0, Date today, std::vector<Piece>& pieces,
                 Notes& notes) {
  std::string reason;
  bool times_vary = false;
  Date from, to;
  if (exact_pieces(rec, pieces, reason, times_vary)) {
    if (pieces.size() > 1)
      notes.push_back("its repetition is entered as " + std::to_string(pieces.size()) +
                      " entries that together give its dates");
    return;
  }
  if (times_vary && time_exception_pieces(rec, pieces, today, from, to)) {
    notes.push_back("its time of day here is not always " + clock_text(lm0) +
                    ", as the clocks change: from " + day_text(from) + " to " + day_text(to) +
                    " its occurrences at other times are entered separately, " +
                    "before and after they are kept at " + clock_text(lm0));
    return;
  }
  Date kept_until;
  bool cut = false;
  if (listed_pieces(rec, pieces, kept_until, cut)) {
    std::string s = "it repeats in a way this calendar cannot hold exactly (" + reason +
                    "): its dates up to " + day_text(kept_until) + " are entered as listed dates";
    if (cut) s += "; later dates are not kept";
    if (pieces.size() > 1) s += ", in " + std::to_string(pieces.size()) + " entries";
    notes.push_back(s);
    return;
  }
  DateSet s;
  s.SetDate(l0);
  pieces.assign(1, {s, lm0});
  notes.push_back("its repetition cannot be read (" + reason + "): only its first date is kept");
}

// Extra dates (RDATE): entries of their own where the pieces lack them.
void add_extra_dates(const Recurrence& rec, bool timed, int lm0, std::vector<Piece>& pieces,
                     Notes& notes) {
  for (size_t k = 0; k < rec.rdates.size(); k++) {
    const icaltimetype& t = rec.rdates[k];
    Instance i;
    if (!local_time(t, i.day, i.minute)) {
      notes.push_back("an extra date of it lies outside the years 1900 to 2400: not kept");
      continue;
    }
    if (!timed) {
      i.minute = -1;
    } else if (t.is_date) {
      i.minute = lm0;
    }
    bool present = false;
    for (const Piece& p : pieces)
      present = present || (p.minute == i.minute && p.set.Contains(i.day));
    if (present) continue;
    DateSet s;
    s.SetDate(i.day);
    int length = -1;
    if (timed && rec.rdate_seconds[k] >= 0)
      length = static_cast<int>(std::min(1440L, std::max(1L, (rec.rdate_seconds[k] + 59) / 60)));
    pieces.push_back({s, i.minute, length});
    notes.push_back("its extra date " + day_text(i.day) +
                    (i.minute >= 0 ? " at " + clock_text(i.minute) : std::string()) +
                    " is entered separately");
  }
}

// The days of the component as pieces: an undated task on `today`; our own
// date set where it still holds; one day; or its rules; then its extra
// dates. False, with the reason noted, when it starts on no day the
// calendar holds.
bool read_days(icalcomponent* comp, const Start& s, Date today, std::vector<Piece>& pieces,
               Notes& notes) {
  if (s.prop == nullptr) {
    DateSet set;
    set.SetDate(today);
    pieces.push_back({set, -1});
    notes.push_back("it has no date: it is put on today, " + day_text(today));
    return true;
  }
  std::string unknown_zone;
  const Recurrence rec = read_recurrence(comp, s.base, &unknown_zone);
  Date l0;
  int lm0;
  if (!in_date_range(s.base) || !local_time(s.base, l0, lm0)) {
    notes.push_back(
        in_date_range(s.base) && (s.base.hour > 23 || s.base.minute > 59 || s.base.second > 60)
            ? "its time of day cannot be read: not imported"
            : "its date is no day of the years 1900 to 2400: not imported");
    return false;
  }
  DateSet own;
  if (own_dates(comp, rec, s.timed, lm0, own)) {
    pieces.push_back({own, lm0});
  } else if (rec.rules.empty() && rec.exrules.empty()) {
    DateSet set;
    set.SetDate(l0);
    for (const icaltimetype& x : rec.exdates) {
      const icaltimetype t = in_zone_of(x, s.base);
      if (t.is_date ? (in_date_range(t) && date_of(t) == date_of(s.base))
                    : same_wall_time(t, s.base))
        set.DeleteOccurrence(l0);
    }
    if (set.IsEmpty()) notes.push_back("its only date is excluded: it is kept without dates");
    pieces.push_back({set, lm0});
  } else {
    rule_pieces(rec, l0, lm0, today, pieces, notes);
  }
  add_extra_dates(rec, s.timed, lm0, pieces, notes);
  if (pieces.empty()) {
    pieces.push_back({DateSet(), lm0});
    notes.push_back("no date of it is left: it is kept without dates");
  }
  return true;
}

// An all-day event of several days: a notice that covers them, from each
// of its dates; days after the last one a calendar holds are said to go.
void spread_over_days(Item& item, const std::vector<Piece>& pieces, int span_days,
                      Notes& notes) {
  if (span_days <= 1 || item.as_notice() == nullptr) return;
  item.set_notice_days(std::min(span_days, Item::kMaxSpanDays));
  Date last_start = Date::First();
  bool any = false;
  // (A repetition without an end always runs on to the last day.)
  for (const Piece& p : pieces) {
    Date a, b;
    if (!p.set.GetRange(a, b) || p.set.Repeats()) continue;
    any = true;
    last_start = std::max(last_start, b);
  }
  if (any && span_days - 1 > Date::Last() - last_start)
    notes.push_back("it lasts " + std::to_string(span_days) + " days: it shows up to " +
                    day_text(Date::Last()) + ", the last day a calendar holds");
}

// A task is a todo item, done when it is completed by any of the three
// ways of saying so.
void read_todo(icalcomponent* comp, Item& item) {
  item.set_todo(true);
  icalproperty* pc = icalcomponent_get_first_property(comp, ICAL_PERCENTCOMPLETE_PROPERTY);
  const bool done = icalcomponent_get_status(comp) == ICAL_STATUS_COMPLETED ||
                    icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY) != nullptr ||
                    (pc != nullptr && icalproperty_get_percentcomplete(pc) >= 100);
  item.set_done(done);
}

// The day a done task was completed, by the user's clock, from its
// COMPLETED time: a UTC time (as RFC 5545 requires) or one in a zone is
// converted; a floating time or a date, which some programs write, is
// taken as it stands. False when there is none, or none in 1900..2400.
bool completed_day(icalcomponent* comp, Date& day) {
  icalproperty* p = icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY);
  if (p == nullptr) return false;
  const icaltimetype t = property_time(p, comp, nullptr);
  if (icaltime_is_null_time(t)) return false;
  if (t.is_date || t.zone == nullptr) {
    if (!in_date_range(t)) return false;
    day = date_of(t);
    return true;
  }
  // The user's clock, not the wall clock of the task's own zone.
  const int64_t at = static_cast<int64_t>(icaltime_as_timet_with_zone(t, t.zone));
  int32_t d = 0;
  int32_t second = 0;
  tz::user()->to_local(at, d, second);
  if (d < Date::First().DayNumber() || d > Date::Last().DayNumber()) return false;
  day = Date(d);
  return true;
}

// The day of completion of a task, after our own fields: COMPLETED wins
// over our copy of the option (another program may have completed it
// anew), which is kept only where COMPLETED is missing, or is still the
// time we wrote for a day we did not know; a task no longer done has none.
void read_completed(icalcomponent* comp, Item& item) {
  if (!item.done()) {
    item.clear_completed();
    return;
  }
  std::string guess;
  icalproperty* p = icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY);
  if (p != nullptr && find_x_value(comp, kXCompletedGuess, guess) &&
      guess == icaltime_as_ical_string(icalproperty_get_completed(p)))
    return;
  Date day;
  if (completed_day(comp, day)) item.set_completed(day);
}

// The fields of ours that X- properties carry.
void read_own_fields(icalcomponent* comp, Item& item, Notes& notes) {
  std::string value;
  int number;
  if (find_x_value(comp, kXRemind, value) && parse_int(value, number)) item.set_remind(number);
  if (find_x_value(comp, kXHilite, value)) item.set_hilite(value);
  if (find_x_value(comp, kXOwner, value)) item.set_owner(value);
  Notice* notice = item.as_notice();
  if (notice != nullptr && find_x_value(comp, kXLength, value) && parse_int(value, number))
    notice->set_length(number);
  for (icalproperty* p : properties(comp, ICAL_X_PROPERTY)) {
    const char* name = icalproperty_get_x_name(p);
    if (name == nullptr || std::strcmp(name, kXOption) != 0) continue;
    const char* option = icalproperty_get_parameter_as_string(p, kXName);
    if (option == nullptr || !x_value(p, value)) continue;
    // A changed occurrence is linked by its RECURRENCE-ID alone.
    if (std::strcmp(option, kSeriesOption) == 0 || std::strcmp(option, kSeriesDateOption) == 0)
      continue;
    if (!is_writable_item_option(item, option, value)) {
      notes.push_back(std::string("its option ") + option + " cannot be kept");
      continue;
    }
    item.store_option(option, value);
  }
}

// The alarms (VALARM), in minutes before the start of `appt` (null for an
// all-day entry, which has none). Our own list (X-VOST-ALARMS) is taken when
// the VALARMs still say the same; other alarms are kept up to an hour early.
void read_alarms(icalcomponent* comp, const icaltimetype& base, Appointment* appt, Notes& notes) {
  std::vector<int> raw;
  bool alarm_notes = false;
  for (icalcomponent* a : components(comp, ICAL_VALARM_COMPONENT)) {
    icalproperty* tp = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
    if (tp == nullptr) continue;
    if (appt == nullptr) {
      if (!alarm_notes) notes.push_back("its alarms are not kept: it is an entry for the whole day");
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
      notes.push_back("an alarm of it after its start is not kept");
      continue;
    }
    raw.push_back(static_cast<int>(std::min(before, 1000000L) + 30) / 60);
  }
  if (appt == nullptr) return;
  std::vector<int> own;
  std::string value;
  if (find_x_value(comp, kXAlarms, value)) {
    const char* p = value.c_str();
    char* end;
    for (long v; (v = std::strtol(p, &end, 10)), end != p; p = end)
      own.push_back(static_cast<int>(v));
  }
  if (find_x(comp, kXAlarms) != nullptr && own == raw) {
    appt->set_alarms(own.data(), static_cast<int>(own.size()));
  } else if (!raw.empty()) {
    for (int& m : raw) {
      if (m > 60) {
        notes.push_back("an alarm " + std::to_string(m) +
                        " minutes before its start is moved to 60 minutes before");
        m = 60;
      }
    }
    appt->set_alarms(raw.data(), static_cast<int>(raw.size()));
  }
}

// The items: the first piece is the entry, the others copies of it, each
// with its piece's days (and time and length).
std::vector<std::unique_ptr<Item>> items_of_pieces(std::unique_ptr<Item> item,
                                                   const std::vector<Piece>& pieces) {
  std::vector<std::unique_ptr<Item>> out;
  std::vector<std::unique_ptr<Item>> copies;
  for (size_t i = 1; i < pieces.size(); i++) copies.push_back(item->clone());
  out.push_back(std::move(item));
  for (auto& c : copies) out.push_back(std::move(c));
  for (size_t i = 0; i < pieces.size(); i++) {
    out[i]->dates() = pieces[i].set;
    if (Appointment* a = out[i]->as_appointment()) {
      if (pieces[i].minute >= 0) a->set_start(pieces[i].minute);
      if (pieces[i].length >= 0) a->set_length(pieces[i].length);
    }
  }
  return out;
}

}  // namespace

ComponentItems component_to_items(icalcomponent* comp, Date today) {
  ical_setup();
  ComponentItems out;
  const bool todo = icalcomponent_isa(comp) == ICAL_VTODO_COMPONENT;
  if (const char* uid = icalcomponent_get_uid(comp)) out.uid = uid;
  std::string text, notes, location;
  read_text_and_uid(comp, text, notes, location, out.uid);

  // A start in a zone of the database, or one the file defines, makes an
  // appointment in that zone: its days and times are read on that zone's
  // wall clock.
  const tz::Zone* zone = nullptr;
  const icaltimezone* base_zone = nullptr;
  if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY)) {
    const icaltimetype t = property_time(p, comp, nullptr);
    zone = database_zone(t, p);
    // A zone the file defines and the database does not name keeps its
    // definition, as a rule of the same offsets and changes.
    if (zone == nullptr && t.zone != nullptr && !t.is_date && !icaltime_is_utc(t))
      zone = zone_of_definition(const_cast<icaltimezone*>(t.zone), t.year);
    base_zone = t.zone;
  }
  WallClockZone wall(zone, base_zone);

  Start start;
  if (!read_start(comp, todo, start, out.notes)) return out;
  std::unique_ptr<Item> item;
  if (start.timed) {
    item = std::make_unique<Appointment>();
  } else {
    item = std::make_unique<Notice>();
  }
  item->set_text(text);
  item->set_notes(notes);
  item->set_location(location);
  Appointment* appt = item->as_appointment();
  const int span_days = read_length(comp, todo, start, appt, out.notes);

  std::vector<Piece> pieces;
  if (!read_days(comp, start, today, pieces, out.notes)) return out;
  spread_over_days(*item, pieces, span_days, out.notes);

  if (todo) read_todo(comp, *item);
  read_own_fields(comp, *item, out.notes);
  if (todo) read_completed(comp, *item);
  read_alarms(comp, start.base, appt, out.notes);
  out.items = items_of_pieces(std::move(item), pieces);
  if (zone != nullptr)
    for (auto& made : out.items)
      if (made->as_appointment() != nullptr) made->set_timezone(zone->name());
  return out;
}

// ------------------------------------------------------------- A whole file

namespace {

std::string summary_of(icalcomponent* c) {
  const char* s = icalcomponent_get_summary(c);
  std::string out = s != nullptr ? s : "";
  out = out.substr(0, out.find('\n'));
  return out.empty() ? "(no summary)" : out;
}

// Whether libical's error `text` only says that a text property is empty,
// which the standard allows ("SUMMARY:" is a summary of no words). libical
// drops such a property, which leaves the same empty text.
bool empty_text_only(const char* text) {
  static const char kPrefix[] = "No value for ";
  if (std::strncmp(text, kPrefix, sizeof kPrefix - 1) != 0) return false;
  const char* name = text + sizeof kPrefix - 1;
  const char* end = std::strchr(name, ' ');
  if (end == nullptr) return false;
  const std::string property(name, end);
  if (property.compare(0, 2, "X-") == 0) return true;
  const icalproperty_kind kind = icalproperty_string_to_kind(property.c_str());
  return kind != ICAL_NO_PROPERTY && icalproperty_kind_to_value_kind(kind) == ICAL_TEXT_VALUE;
}

// The first error libical recorded (as an X-LIC-ERROR property) in `c` or
// below it, and the component that holds it.
bool first_error(icalcomponent* c, std::string& message, icalcomponent*& where) {
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY);
       p != nullptr; p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    const char* text = icalproperty_get_xlicerror(p);
    if (text != nullptr && empty_text_only(text)) continue;
    message = text != nullptr ? text : "unknown error";
    where = c;
    return true;
  }
  for (icalcomponent* k : components(c, ICAL_ANY_COMPONENT))
    if (first_error(k, message, where)) return true;
  return false;
}

// The logical lines of iCalendar text (folded lines joined), each with the
// number of the physical line it begins on.
std::vector<std::pair<int, std::string>> logical_lines(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  int number = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(i, end - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    number++;
    if (!out.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      out.back().second += line.substr(1);
    } else {
      out.emplace_back(number, line);
    }
    i = end + 1;
  }
  return out;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Whether the logical line `line` is of the property `name`.
bool is_property_line(const std::string& line, const std::string& name) {
  if (line.size() <= name.size()) return false;
  for (size_t k = 0; k < name.size(); k++)
    if (std::toupper(static_cast<unsigned char>(line[k])) != name[k]) return false;
  return line[name.size()] == ';' || line[name.size()] == ':';
}

// What a value type is called in a refusal.
std::string value_words(const std::string& kind) {
  static const char* const kWords[][2] = {
      {"DATE-TIME", "date and time"}, {"DATE", "date"},         {"RECUR", "repetition rule"},
      {"DURATION", "duration"},       {"PERIOD", "period"},     {"INTEGER", "whole number"},
      {"FLOAT", "number"},            {"UTC-OFFSET", "UTC offset"}, {"BOOLEAN", "truth value"},
  };
  for (const auto& w : kWords)
    if (kind == w[0]) return w[1];
  return kind;
}

// What libical's error `message` says, in plain words, and a test for the
// logical line it is about (empty when the message has no form known here;
// the message is then kept as it is). libical's own words ("... Removing
// entire property") speak of one property while the whole file is refused.
struct ErrorWords {
  std::string why;
  std::function<bool(const std::string&)> matches;
};

ErrorWords error_words(const std::string& message) {
  static const std::string kValue = "Can't parse as ";
  static const std::string kNoValue = "No value for ";
  static const std::string kRemoving = " property. Removing entire property";
  static const std::string kDataLine =
      "Got a data line, but could not find a property name or component begin tag: ";
  static const std::string kParameter = "Can't parse parameter ";
  ErrorWords out{message, {}};
  const size_t removing = message.find(kRemoving);
  if (starts_with(message, kValue) && removing != std::string::npos) {
    // "Can't parse as KIND value in NAME property. Removing entire property: VALUE"
    const std::string head = message.substr(kValue.size(), removing - kValue.size());
    const size_t in = head.find(" value in ");
    std::string value = message.substr(removing + kRemoving.size());
    if (starts_with(value, ":")) value = value.substr(1);
    if (starts_with(value, " ")) value = value.substr(1);
    if (in == std::string::npos) return out;
    const std::string kind = head.substr(0, in);
    const std::string name = head.substr(in + 10);
    out.why = "the " + name + " value \"" + value + "\" is not a valid " + value_words(kind);
    out.matches = [name, value](const std::string& line) {
      return is_property_line(line, name) && ends_with(line, value);
    };
  } else if (starts_with(message, kNoValue) && removing != std::string::npos) {
    const std::string name = message.substr(kNoValue.size(), removing - kNoValue.size());
    out.why = "the " + name + " property has no value";
    out.matches = [name](const std::string& line) {
      return is_property_line(line, name) && ends_with(line, ":");
    };
  } else if (starts_with(message, kDataLine)) {
    const std::string bad = message.substr(kDataLine.size());
    out.why = "\"" + bad + "\" is neither a property nor the beginning of an entry";
    out.matches = [bad](const std::string& line) { return line == bad; };
  } else if (starts_with(message, kParameter) && message.find(": ") != std::string::npos) {
    const std::string bad = message.substr(message.find(": ") + 2);
    out.why = "the parameter \"" + bad + "\" cannot be read";
    out.matches = [bad](const std::string& line) { return line.find(";" + bad) != std::string::npos; };
  }
  return out;
}

// Where the error is: "line N" of `text`, and the entry of the component
// `where` by its kind and summary ("in the event "Tea""); either may be
// missing.
std::string error_place(const std::string& text, const ErrorWords& words, icalcomponent* where) {
  std::string place;
  if (words.matches) {
    for (const auto& line : logical_lines(text)) {
      if (words.matches(line.second)) {
        place = "line " + std::to_string(line.first);
        break;
      }
    }
  }
  const icalcomponent_kind kind = where != nullptr ? icalcomponent_isa(where) : ICAL_NO_COMPONENT;
  const char* entry = kind == ICAL_VEVENT_COMPONENT      ? "event"
                      : kind == ICAL_VTODO_COMPONENT     ? "task"
                      : kind == ICAL_VJOURNAL_COMPONENT  ? "journal entry"
                      : kind == ICAL_VALARM_COMPONENT    ? "alarm"
                      : kind == ICAL_VTIMEZONE_COMPONENT ? "time zone"
                                                         : nullptr;
  if (entry == nullptr) return place;
  icalcomponent* named = kind == ICAL_VALARM_COMPONENT ? icalcomponent_get_parent(where) : where;
  const char* summary = named != nullptr ? icalcomponent_get_summary(named) : nullptr;
  if (!place.empty()) place += ", ";
  place += std::string("in the ") + entry;
  if (summary != nullptr && *summary != '\0') place += " \"" + first_line(summary) + "\"";
  return place;
}

// The refusal of a file in which libical found the error `message` in the
// component `where`: where, then what is wrong, in plain words.
std::string refusal(const std::string& text, const std::string& message, icalcomponent* where) {
  const ErrorWords words = error_words(message);
  const std::string place = error_place(text, words, where);
  return "malformed iCalendar file: " + (place.empty() ? "" : place + ": ") + words.why +
         "; nothing is imported";
}


// Whether the items of a component can all be written to a calendar file
// and read back as they are; an import never adds one that cannot, or
// every later save of the calendar would fail. When one cannot, none is
// added and `note` tells why. False too when there are no items.
template <class Note>
bool writable(const ComponentItems& ci, const Note& note) {
  if (ci.items.empty()) return false;
  for (const auto& item : ci.items) {
    if (const char* why = unwritable_item_reason(*item)) {
      note(std::string("a calendar file cannot hold it (") + why + "): not imported");
      return false;
    }
  }
  return true;
}

// Moves every day of `set` by `shift` days, where its rule can be moved
// as it is: every n days (daily, weekly, every two weeks...). False, with
// the set unchanged, for other rules, whose days a move would not keep.
bool shift_days(DateSet& set, int shift) {
  set.Normalize();
  if (set.rep().kind() != DateSetRep::Kind::kDays) return false;
  const DaysRep& rule = static_cast<const DaysRep&>(set.rep());
  const Date start = set.start(), finish = set.finish();
  const int count = set.count();
  if (start.DayNumber() + shift < Date::First().DayNumber() ||
      (finish != Date::Last() && finish.DayNumber() + shift > Date::Last().DayNumber()))
    return false;
  DateSet moved;
  moved.SetDayBasedRepeat(rule.interval(), rule.anchor() + shift);
  moved.SetStart(start + shift);
  if (count > 0) {
    moved.SetCount(count);
  } else if (finish != Date::Last()) {
    moved.SetFinish(finish + shift);
  }
  for (int i = 0; i < set.deleted().size(); i++) {
    const Date d = set.deleted()[i] + shift;
    if (d >= Date::First() && d <= Date::Last()) moved.DeleteOccurrence(d);
  }
  set = moved;
  return true;
}

// The RECURRENCE-ID of a changed occurrence, its zone resolved.
icaltimetype recurrence_time(icalcomponent* c) {
  icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  return p != nullptr ? property_time(p, c, nullptr) : icaltime_null_time();
}

// Whether a changed occurrence changes the later ones too
// (RANGE=THISANDFUTURE).
bool changes_later(icalcomponent* c) {
  icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
  icalparameter* range =
      p != nullptr ? icalproperty_get_first_parameter(p, ICAL_RANGE_PARAMETER) : nullptr;
  return range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
}

}  // namespace

bool occurrence_in_series(icalcomponent* master, icalcomponent* c, Date& day, int& minute) {
  const tz::Zone* zone = nullptr;
  const icaltimezone* base_zone = nullptr;
  if (icalproperty* p = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY)) {
    const icaltimetype t = property_time(p, master, nullptr);
    zone = database_zone(t, p);
    base_zone = t.zone;
  }
  WallClockZone wall(zone, base_zone);
  icaltimetype rid = recurrence_time(c);
  // A whole-day series is replaced by day: the date the RECURRENCE-ID is
  // written with (some programs write midnight of it in their zone).
  icalproperty* start = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
  if (start != nullptr && icalproperty_get_dtstart(start).is_date) {
    if (!in_date_range(rid)) return false;
    day = date_of(rid);
    minute = -1;
    return true;
  }
  return local_time(rid, day, minute);
}

bool import_calendar_text(const std::string& text, Date today, const UidInUse& in_use,
                          IcalImport& out, std::string& error) {
  ical_setup();
  out.items.clear();
  out.notes.clear();
  // libical reads up to the first NUL byte and would drop the rest unseen.
  if (text.find('\0') != std::string::npos) {
    error = "malformed iCalendar file: it holds a NUL byte";
    return false;
  }
  IcalComponent root(icalparser_parse_string(text.c_str()));
  std::vector<icalcomponent*> calendars;
  if (root != nullptr && icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
    calendars.push_back(root.get());
  } else if (root != nullptr && icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
    calendars = components(root.get(), ICAL_VCALENDAR_COMPONENT);
  }
  if (calendars.empty()) {
    error = "not an iCalendar file, or one cut short: it holds no whole calendar (VCALENDAR)";
    return false;
  }
  std::string message;
  icalcomponent* where = nullptr;
  if (first_error(root.get(), message, where)) {
    error = refusal(text, message, where);
    return false;
  }

  IcalImport result;
  const auto note = [&](icalcomponent* c, const std::string& m) {
    result.notes.push_back({summary_of(c), m});
  };
  std::set<std::string> taken;    // uids given to items of this import
  std::set<std::string> skipped;  // uids of entries already in the calendar
  std::map<std::string, std::vector<size_t>> series;  // uid -> its items
  std::vector<icalcomponent*> changed;  // occurrences changed by RECURRENCE-ID
  std::map<std::string, icalcomponent*> series_component;  // uid -> its component
  std::map<size_t, int> split_minute;  // item -> the time of day of the series it goes on
  std::map<size_t, int> split_shift;   // item -> the days it moved its series' days by

  for (icalcomponent* calendar : calendars) {
    for (icalcomponent* c : components(calendar, ICAL_ANY_COMPONENT)) {
      const icalcomponent_kind kind = icalcomponent_isa(c);
      if (kind == ICAL_VTIMEZONE_COMPONENT) continue;
      if (kind == ICAL_VJOURNAL_COMPONENT) {
        note(c, "it is a journal entry: not imported");
        continue;
      }
      if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
        const char* name = icalcomponent_kind_to_string(kind);
        note(c, std::string("it is a ") + (name != nullptr ? name : "component") +
                    ", which this calendar does not hold: not imported");
        continue;
      }
      if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
        changed.push_back(c);
        continue;
      }
      if (kind == ICAL_VEVENT_COMPONENT && icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED) {
        note(c, "it is cancelled: not imported");
        continue;
      }
      ComponentItems ci = component_to_items(c, today);
      for (const std::string& m : ci.notes) note(c, m);
      if (!writable(ci, [&](const std::string& m) { note(c, m); })) continue;
      const std::string& uid = ci.uid;
      if (!uid.empty() && in_use(uid)) {
        note(c, "it is in the calendar already (the same UID): not imported");
        skipped.insert(uid);
        continue;
      }
      if (!uid.empty()) {
        if (taken.count(uid) != 0) {
          note(c, "its UID is used twice in the file: this one gets a new one");
        } else if (!set_item_uid(*ci.items[0], uid)) {
          note(c, "its UID cannot be kept: it gets a new one");
        } else {
          taken.insert(uid);
          series_component[uid] = c;
          for (size_t i = 0; i < ci.items.size(); i++) series[uid].push_back(result.items.size() + i);
        }
      }
      for (auto& item : ci.items) result.items.push_back(std::move(item));
    }
  }

  // Changed occurrences, in any order and from any VCALENDAR of the file:
  // those of this and the following days first, by their dates, each
  // splitting its series; then those of one day, each taking the place of
  // its occurrence, linked to the series that held it.
  std::stable_sort(changed.begin(), changed.end(), [&](icalcomponent* a, icalcomponent* b) {
    const bool fa = changes_later(a), fb = changes_later(b);
    if (fa != fb) return fa;
    if (!fa) return false;
    return icaltime_compare(recurrence_time(a), recurrence_time(b)) < 0;
  });
  for (icalcomponent* c : changed) {
    const char* uid_text = icalcomponent_get_uid(c);
    const std::string uid = uid_text != nullptr ? uid_text : "";
    if (skipped.count(uid) != 0) continue;
    const bool cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    const bool later = changes_later(c);
    const auto in_series = series.find(uid);
    const auto master = series_component.find(uid);
    // The series' item that holds the occurrence, and its date there.
    Item* holder = nullptr;
    size_t holder_index = 0;
    Date day;
    int minute = -1;
    bool dated = false;
    if (in_series != series.end() && master != series_component.end()) {
      dated = occurrence_in_series(master->second, c, day, minute);
      for (size_t i : in_series->second) {
        Item& item = *result.items[i];
        const Appointment* a = item.as_appointment();
        const int at = a != nullptr ? a->start() : -1;
        const auto was = split_minute.find(i);
        const bool same = at == minute || (was != split_minute.end() && was->second == minute);
        // The days of a part moved to other weekdays are named by the old
        // ones.
        const auto moved = split_shift.find(i);
        const int shift = moved != split_shift.end() ? moved->second : 0;
        if (dated && (minute < 0 || at < 0 || same) && item.dates().Contains(day + shift)) {
          holder = &item;
          holder_index = i;
          day = day + shift;
          break;
        }
      }
    } else {
      Date d;
      int m;
      dated = local_time(recurrence_time(c), d, m);
      day = d;
    }
    if (holder == nullptr) {
      if (cancelled) {
        note(c, in_series != series.end()
                    ? "it cancels an occurrence its series does not have: not imported"
                    : "it cancels an occurrence of a series that is not in the file: not imported");
        continue;
      }
      ComponentItems ci = component_to_items(c, today);
      for (const std::string& m : ci.notes) note(c, m);
      if (!writable(ci, [&](const std::string& m) { note(c, m); })) continue;
      note(c, in_series != series.end()
                  ? "it changes an occurrence of " +
                        (dated ? day_text(day) : std::string("a day")) +
                        " that its series does not have: entered on its own"
                  : "it is a changed occurrence of a series that is not in the file: entered on its own");
      for (auto& item : ci.items) result.items.push_back(std::move(item));
      continue;
    }
    if (cancelled) {
      // Cancelled from this day on, or on this day.
      if (!later) {
        holder->dates().DeleteOccurrence(day);
      } else if (Date first; holder->dates().FirstOccurrence(first) && first < day) {
        holder->dates().SetFinish(day - 1);
      } else {
        holder->dates().SetEmpty();
      }
      continue;
    }
    ComponentItems ci = component_to_items(c, today);
    for (const std::string& m : ci.notes) note(c, m);
    // One that cannot be imported leaves its series as it is.
    if (!writable(ci, [&](const std::string& m) { note(c, m); })) continue;
    if (later) {
      // This and the following days: the series ends the day before, and
      // the changed entry goes on with the series' rule from that day (from
      // the first day on, it takes the series' place).
      Item& made = *ci.items[0];
      Date own;
      if (!made.dates().FirstOccurrence(own)) own = day;
      const char* error = nullptr;
      std::unique_ptr<Item> rest = split_series(*holder, day, error);
      const bool whole = rest == nullptr;
      made.dates() = whole ? holder->dates() : rest->dates();
      const int shift = own.DayNumber() - day.DayNumber();
      if (shift != 0 && !shift_days(made.dates(), shift)) {
        note(c, "it moves this and the following occurrences from " + day_text(day) + " to " +
                    day_text(own) + ": only the first of them is moved");
        made.dates().DeleteOccurrence(day);
        std::unique_ptr<Item> moved = made.clone();
        moved->dates().SetDate(own);
        ci.items.push_back(std::move(moved));
      }
      for (size_t k = 0; k < ci.items.size(); k++) {
        if (k == 0 && whole) {
          set_item_uid(*ci.items[0], holder->uid());
          split_minute[holder_index] = minute;
          if (shift != 0) split_shift[holder_index] = shift;
          result.items[holder_index] = std::move(ci.items[0]);
          continue;
        }
        // Later changed occurrences may name their days by the old time
        // and the old days.
        split_minute[result.items.size()] = minute;
        if (k == 0 && shift != 0) split_shift[result.items.size()] = shift;
        series[uid].push_back(result.items.size());
        result.items.push_back(std::move(ci.items[k]));
      }
      continue;
    }
    holder->dates().DeleteOccurrence(day);
    set_series_link(*ci.items[0], holder->uid(), day);
    for (auto& item : ci.items) result.items.push_back(std::move(item));
  }
  out = std::move(result);
  return true;
}

bool import_calendar_file(const char* path, Date today, const UidInUse& in_use, IcalImport& out,
                          std::string& error) {
  out.items.clear();
  out.notes.clear();
  std::string text;
  switch (platform::read_regular_file(path, kMaxIcalFileSize, text)) {
    case platform::ReadResult::kDone:
      return import_calendar_text(text, today, in_use, out, error);
    case platform::ReadResult::kCannotOpen:
      error = "could not open file";
      return false;
    case platform::ReadResult::kNotRegular:
      error = "not a regular file (a directory, a device or a pipe): nothing is imported";
      return false;
    case platform::ReadResult::kTooLarge:
      error = "file too large: an iCalendar file of more than " +
              std::to_string(kMaxIcalFileSize >> 20) + " MB is not imported";
      return false;
    case platform::ReadResult::kReadError:
      break;
  }
  error = "could not read file";
  return false;
}

}  // namespace vost
