// The days of an item in iCalendar terms: DateSet to DTSTART, RRULE and
// EXDATE, and recurrence rules back to DateSets.
#include "ical/ical_dates.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <numeric>
#include <set>

#include "calendar/dateset_kinds.h"
#include "calendar/work_calendar.h"

namespace vost {

namespace {

const char* const kDayCodes[] = {"", "SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Months counted from January of year 0: year * 12 + month - 1.
int month_number(Date d) { return d.GetYear() * 12 + d.GetMonth().Index() - 1; }
int month_of(int number) { return number % 12 + 1; }
int year_of(int number) { return number / 12; }
Date first_of_month(int number) { return Date(1, Month(month_of(number)), year_of(number)); }

std::string interval_part(int n) {
  if (n == 1) return "";
  return ";INTERVAL=" + std::to_string(n);
}

// The values of one BY... list of a rule, up to its end mark.
std::vector<int> by_list(const short* values, int size) {
  std::vector<int> out;
  for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; i++)
    out.push_back(values[i]);
  return out;
}

// A run of months that a rule visits: every `interval` months from month
// number `anchor`, in both directions.
struct MonthStream {
  int interval;
  int anchor;
};

// What a rule picks inside each month it visits.
struct Selector {
  enum What { kMonthDay, kWeekDay, kWorkDay } what;
  int count;     // 1 = first (or last)
  bool backward;
  int weekday;   // kWeekDay only
};

// Streams of one interval whose anchors are spread evenly over it are one
// stream with a shorter interval: every March, June, September and December
// is every third month.
std::vector<MonthStream> merge_streams(std::vector<MonthStream> streams) {
  std::vector<MonthStream> out;
  std::sort(streams.begin(), streams.end(), [](const MonthStream& a, const MonthStream& b) {
    return a.interval != b.interval ? a.interval < b.interval : a.anchor < b.anchor;
  });
  size_t i = 0;
  while (i < streams.size()) {
    size_t j = i;
    while (j < streams.size() && streams[j].interval == streams[i].interval) j++;
    const int interval = streams[i].interval;
    const int k = static_cast<int>(j - i);
    bool even = k > 1 && interval % k == 0;
    if (even) {
      const int step = interval / k;
      std::vector<int> residues;
      for (size_t m = i; m < j; m++)
        residues.push_back((streams[m].anchor - streams[i].anchor) % interval);
      std::sort(residues.begin(), residues.end());
      for (int m = 0; m < k && even; m++) even = residues[m] == m * step;
      if (even) out.push_back({step, streams[i].anchor});
    }
    if (!even) out.insert(out.end(), streams.begin() + i, streams.begin() + j);
    i = j;
  }
  return out;
}

// A month of the stream whose length holds day `count` (any month of the
// stream serves as its anchor; one where the day exists gives the simpler
// kind), or the stream's own anchor when none within a cycle does.
int fitting_month(const MonthStream& s, int count) {
  for (int j = 0; j < 12; j++) {
    const int m = s.anchor + j * s.interval;
    if (Month(month_of(m)).Size(year_of(m)) >= count) return m;
  }
  return s.anchor;
}

ImportedRule refuse(const std::string& why) {
  ImportedRule out;
  out.reason = why;
  return out;
}

}  // namespace

icaltimetype ical_date(Date d) {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  icaltimetype t = icaltime_null_date();
  t.year = year;
  t.month = month.Index();
  t.day = mday;
  return t;
}

Date date_of(const icaltimetype& t) { return Date(t.day, Month(t.month), t.year); }

bool in_date_range(const icaltimetype& t) {
  if (t.year < kFirstYear || t.year > kLastYear) return false;
  if (t.month < 1 || t.month > 12) return false;
  return t.day >= 1 && t.day <= Month(t.month).Size(t.year);
}

// ------------------------------------------------------------------ Export

std::string rule_text(const IcalDates& e, bool timed) {
  std::string rule = e.rule;
  if (e.count > 0) {
    rule += ";COUNT=" + std::to_string(e.count);
  } else if (e.bounded) {
    char until[32];
    const icaltimetype t = ical_date(e.until);
    std::snprintf(until, sizeof until, ";UNTIL=%04d%02d%02d%s", t.year, t.month, t.day,
                  timed ? "T235959" : "");
    rule += until;
  }
  return rule;
}

namespace {

// For a working-day rule that skips holidays: the days up to the horizon
// where the set and its RRULE (the working week alone) differ become RDATE
// and EXDATE corrections.
void correct_for_holidays(const DateSet& set, Date first, IcalDates& out) {
  const DateSetRep& rep = set.rep();
  if (rep.kind() != DateSetRep::Kind::kComplexMonths) return;
  const auto& r = static_cast<const ComplexMonthsRep&>(rep);
  if (r.mtype() != ComplexMonthsRep::ByWorkDay || r.work() == nullptr ||
      !r.work()->skip_holidays())
    return;
  const int horizon_year = std::min(Date::Today().GetYear() + 10, kLastYear);
  Date horizon(31, Month(12), horizon_year);
  if (set.finish() < horizon) horizon = set.finish();
  // The RRULE's days: the same rule over the working week without holidays.
  DateSet plain = set;
  plain.SetWorkCalendar(std::make_shared<WorkCalendar>(r.work()->weekdays(), false));
  std::vector<Date> theirs, ours;
  Date d = std::max(first, set.start()), found;
  while (d <= horizon && plain.rep().SearchFrom(d, found) && found <= horizon) {
    theirs.push_back(found);
    d = found + 1;
  }
  for (bool more = true; more && first <= horizon; more = set.NextOccurrence(first, first))
    ours.push_back(first);
  std::vector<Date> removed;
  std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                      std::back_inserter(out.added));
  std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                      std::back_inserter(removed));
  out.horizon = horizon;
  out.corrected = !out.added.empty() || !removed.empty();
  out.excluded.insert(out.excluded.end(), removed.begin(), removed.end());
}

}  // namespace

IcalDates export_dates(const DateSet& set) {
  IcalDates out;
  set.GetType();  // normalizes
  Date first;
  if (!set.FirstOccurrence(first)) return out;
  out.any = true;
  out.first = first;

  const DateSetRep& rep = set.rep();
  std::string rule;
  switch (rep.kind()) {
    case DateSetRep::Kind::kEmpty:
    case DateSetRep::Kind::kSingle:
      return out;  // normalization left no bounds and no deletions
    case DateSetRep::Kind::kDays: {
      const int n = static_cast<const DaysRep&>(rep).interval();
      rule = n % 7 == 0 ? "FREQ=WEEKLY" + interval_part(n / 7) : "FREQ=DAILY" + interval_part(n);
      break;
    }
    case DateSetRep::Kind::kMonths:
    case DateSetRep::Kind::kComplexMonths: {
      const auto& r = static_cast<const ComplexMonthsRep&>(rep);
      const int n = r.interval();
      if (n % 12 == 0) {
        rule = "FREQ=YEARLY" + interval_part(n / 12) +
               ";BYMONTH=" + std::to_string(first.GetMonth().Index());
      } else {
        rule = "FREQ=MONTHLY" + interval_part(n);
      }
      const std::string count = (r.backward() ? "-" : "") + std::to_string(r.count());
      switch (r.mtype()) {
        case ComplexMonthsRep::ByDay:
          rule += ";BYMONTHDAY=" + count;
          break;
        case ComplexMonthsRep::ByWorkDay: {
          // The working week's days, Monday first.
          const uint32_t days = r.work() != nullptr ? r.work()->weekdays()
                                                    : WorkCalendar::kMondayToFriday;
          std::string list;
          for (int i = 0; i < 7; i++) {
            const int w = i == 6 ? 1 : i + 2;
            if ((days >> w) & 1) list += std::string(list.empty() ? "" : ",") + kDayCodes[w];
          }
          rule += ";BYDAY=" + list + ";BYSETPOS=" + count;
          break;
        }
        case ComplexMonthsRep::ByWeek:
          rule += ";BYDAY=" + count + kDayCodes[r.weekday().Index()];
          break;
      }
      break;
    }
    case DateSetRep::Kind::kWeekDays: {
      const auto& r = static_cast<const WeekDaysRep&>(rep);
      std::string days, months;
      // Monday first, as the week is usually written.
      for (int i = 0; i < 7; i++) {
        const int w = i == 6 ? 1 : i + 2;
        if (r.weekdays().contains(w)) days += std::string(days.empty() ? "" : ",") + kDayCodes[w];
      }
      int month_count = 0;
      for (int m = 1; m <= 12; m++) {
        if (!r.months().contains(m)) continue;
        months += (months.empty() ? "" : ",") + std::to_string(m);
        month_count++;
      }
      rule = "FREQ=WEEKLY;BYDAY=" + days;
      if (month_count < 12) rule += ";BYMONTH=" + months;
      break;
    }
    case DateSetRep::Kind::kWeeks: {
      const auto& r = static_cast<const WeeksRep&>(rep);
      std::string days;
      for (int i = 0; i < 7; i++) {
        const int w = i == 6 ? 1 : i + 2;
        if (r.weekdays().contains(w)) days += std::string(days.empty() ? "" : ",") + kDayCodes[w];
      }
      rule = "FREQ=WEEKLY" + interval_part(r.interval()) + ";BYDAY=" + days;
      if (r.week_start() != 2) rule += std::string(";WKST=") + kDayCodes[r.week_start()];
      break;
    }
    case DateSetRep::Kind::kMonthWeekDays: {
      const auto& r = static_cast<const MonthWeekDaysRep&>(rep);
      const int n = r.interval();
      if (n % 12 == 0) {
        rule = "FREQ=YEARLY" + interval_part(n / 12) +
               ";BYMONTH=" + std::to_string(first.GetMonth().Index());
      } else {
        rule = "FREQ=MONTHLY" + interval_part(n);
      }
      std::string days;
      const auto add = [&](const std::string& place, int w) {
        days += (days.empty() ? "" : ",") + place + kDayCodes[w];
      };
      for (int i = 0; i < 7; i++) {
        const int w = i == 6 ? 1 : i + 2;
        if (r.forward(w).contains(0)) add("", w);
        for (int k = 1; k <= 5; k++)
          if (r.forward(w).contains(k)) add(std::to_string(k), w);
        for (int k = 1; k <= 5; k++)
          if (r.backward(w).contains(k)) add("-" + std::to_string(k), w);
      }
      rule += ";BYDAY=" + days;
      break;
    }
    case DateSetRep::Kind::kMonthDays: {
      const auto& r = static_cast<const MonthDaysRep&>(rep);
      std::string days, months;
      for (int d = 1; d <= 31; d++)
        if (r.days().contains(d)) days += (days.empty() ? "" : ",") + std::to_string(d);
      int month_count = 0;
      for (int m = 1; m <= 12; m++) {
        if (!r.months().contains(m)) continue;
        months += (months.empty() ? "" : ",") + std::to_string(m);
        month_count++;
      }
      rule = month_count < 12 ? "FREQ=YEARLY;BYMONTH=" + months + ";BYMONTHDAY=" + days
                              : "FREQ=MONTHLY;BYMONTHDAY=" + days;
      break;
    }
  }
  out.repeats = true;
  out.rule = rule;
  if (set.finish() < Date::Last()) {
    out.bounded = true;
    out.until = set.finish();
  }
  // COUNT counts from DTSTART, excluded days too: only a count that begins at
  // the first day says the same.
  Date rule_first;
  if (set.count() > 0 && rep.SearchFrom(set.start(), rule_first) && rule_first == first)
    out.count = set.count();
  const Date last = set.finish();
  for (int i = 0; i < set.deleted().size(); i++) {
    const Date d = set.deleted()[i];
    if (d >= first && d >= set.start() && d <= last && rep.Contains(d)) out.excluded.push_back(d);
  }
  correct_for_holidays(set, first, out);
  std::sort(out.excluded.begin(), out.excluded.end());
  out.excluded.erase(std::unique(out.excluded.begin(), out.excluded.end()), out.excluded.end());
  return out;
}

// ------------------------------------------------------------------ Import

namespace {

// One BYDAY entry: a weekday (1 = Sunday) and its position in the month or
// year (0 for every such weekday).
struct DayEntry {
  int position;
  int weekday;
};

// The BY... lists of a rule, decoded and checked.
struct RuleParts {
  std::vector<DayEntry> days;
  std::vector<int> monthdays;
  std::set<int> months;
  std::vector<int> setpos;
  bool all_months = true;       // no month list, or all twelve
  bool any_positioned = false;  // some BYDAY entry has a position
  bool any_plain = false;       // some BYDAY entry has none
  SmallIntSet weekday_set;      // the weekdays of BYDAY
  SmallIntSet month_set;        // the months visited (all when no list)
};

// Why the rule's frequency and the lists that repeat within a day, by day
// of the year or by week number have no form here; empty when they do.
std::string unsupported_parts(const icalrecurrencetype& rule) {
  if (rule.rscale != nullptr) return "a calendar scale other than the Gregorian";
  if (rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE ||
      rule.freq == ICAL_HOURLY_RECURRENCE)
    return "repeats several times a day";
  if (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE &&
      rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
    return "has no repetition frequency";
  if (!by_list(rule.by_second, ICAL_BY_SECOND_SIZE).empty() ||
      !by_list(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() ||
      !by_list(rule.by_hour, ICAL_BY_HOUR_SIZE).empty())
    return "repeats several times a day";
  if (!by_list(rule.by_year_day, ICAL_BY_YEARDAY_SIZE).empty())
    return "repeats by day of the year (BYYEARDAY)";
  if (!by_list(rule.by_week_no, ICAL_BY_WEEKNO_SIZE).empty())
    return "repeats by week number (BYWEEKNO)";
  if (rule.interval < 1) return "has an interval below 1";
  return "";
}

// Decodes BYDAY, BYMONTHDAY, BYMONTH and BYSETPOS into `p`. The reason when
// one names what no calendar has; empty otherwise.
std::string decode_parts(const icalrecurrencetype& rule, RuleParts& p) {
  for (int code : by_list(rule.by_day, ICAL_BY_DAY_SIZE)) {
    const int weekday = icalrecurrencetype_day_day_of_week(static_cast<short>(code));
    if (weekday < 1 || weekday > 7) return "names an unknown weekday";
    p.days.push_back({icalrecurrencetype_day_position(static_cast<short>(code)), weekday});
  }
  p.monthdays = by_list(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
  for (int d : p.monthdays)
    if (d == 0 || d < -31 || d > 31) return "names a day of the month outside 1 to 31";
  for (int code : by_list(rule.by_month, ICAL_BY_MONTH_SIZE)) {
    const int m = icalrecurrencetype_month_month(static_cast<short>(code));
    if (icalrecurrencetype_month_is_leap(static_cast<short>(code)) || m < 1 || m > 12)
      return "names a month outside 1 to 12";
    p.months.insert(m);
  }
  p.setpos = by_list(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
  for (int pos : p.setpos)
    if (pos == 0) return "names a position 0 (BYSETPOS)";
  p.all_months = p.months.empty() || p.months.size() == 12;
  for (const DayEntry& e : p.days) {
    (e.position != 0 ? p.any_positioned : p.any_plain) = true;
    p.weekday_set.insert(e.weekday);
  }
  for (int m = 1; m <= 12; m++)
    if (p.all_months || p.months.count(m) != 0) p.month_set.insert(m);
  return "";
}

// Adds `set`, starting on `first`, to `out`. The start goes on before the
// set is copied (a copy normalizes, and normalizing without the start would
// anchor a simplified set in 1900).
void add_set(ImportedRule& out, DateSet& set, Date first) {
  set.SetStart(first);
  out.sets.push_back(set);
}

// A daily rule: every n days is a set of its own kind (`done`); every day
// of chosen weekdays, month days and months is a monthly rule that picks
// them in every month (all weekdays when only months are chosen), which
// `p` is changed into. The reason when neither holds; empty otherwise.
std::string daily_rule(int interval, Date first, RuleParts& p, ImportedRule& out, bool& done) {
  done = false;
  if (!p.setpos.empty()) return "picks positions (BYSETPOS) within a day";
  if (p.days.empty() && p.monthdays.empty() && p.months.empty()) {
    DateSet set;
    set.SetDayBasedRepeat(interval, first);
    add_set(out, set, first);
    done = true;
    return "";
  }
  if (interval != 1) return "repeats every few days on chosen days only";
  if (p.any_positioned) return "numbers weekdays within a day";
  if (p.days.empty() && p.monthdays.empty()) {
    for (int w = 1; w <= 7; w++) {
      p.days.push_back({0, w});
      p.weekday_set.insert(w);
    }
    p.any_plain = true;
  }
  return "";
}

// A weekly rule: one weekday set, or every second (third...) week one set
// per weekday, every 7n days from its day in the week (as the week start
// counts them) that holds the first day.
ImportedRule weekly_rule(const icalrecurrencetype& rule, Date first, RuleParts& p) {
  if (!p.setpos.empty()) return refuse("picks positions (BYSETPOS) within a week");
  if (!p.monthdays.empty()) return refuse("picks days of the month in a weekly rule");
  if (p.any_positioned) return refuse("numbers weekdays within a week");
  if (p.days.empty()) p.weekday_set.insert(first.GetWDay().Index());
  ImportedRule out;
  if (rule.interval == 1) {
    DateSet set;
    set.SetWeekSet(p.weekday_set, p.month_set);
    add_set(out, set, first);
    return out;
  }
  if (!p.all_months) return refuse("repeats every few weeks in chosen months only");
  if (rule.interval > WeeksRep::kMaxInterval) return refuse("repeats too rarely to be held");
  const int week_start = rule.week_start >= 1 && rule.week_start <= 7 ? rule.week_start : 2;
  DateSet set;
  set.SetWeeksRepeat(rule.interval, first, p.weekday_set, week_start);
  add_set(out, set, first);
  return out;
}

// The months that a monthly or yearly rule visits, as streams. The reason
// when they have no form here; empty otherwise.
std::string month_streams(icalrecurrencetype_frequency freq, int interval, Date first,
                          const RuleParts& p, std::vector<MonthStream>& streams) {
  const int first_month = month_number(first);
  if (freq == ICAL_MONTHLY_RECURRENCE) {
    if (p.all_months) {
      streams.push_back({interval, first_month});
    } else {
      // A month list thins the cycle out: over the common multiple of the
      // interval and the year, each visited month of the list repeats alone.
      const int cycle = std::lcm(interval, 12);
      for (int k = 0; k < cycle / interval; k++) {
        const int m = first_month + k * interval;
        if (p.month_set.contains(month_of(m))) streams.push_back({cycle, m});
      }
    }
  } else {  // yearly
    if (!p.setpos.empty() && p.months.size() != 1)
      return "picks positions (BYSETPOS) within a whole year";
    SmallIntSet year_months;
    if (!p.months.empty()) {
      year_months = p.month_set;
    } else if (!p.days.empty() || !p.monthdays.empty()) {
      if (p.any_positioned) return "numbers weekdays within a whole year";
      for (int m = 1; m <= 12; m++) year_months.insert(m);
    } else {
      year_months.insert(first.GetMonth().Index());
    }
    const int year_start = first.GetYear() * 12;
    for (int m = 1; m <= 12; m++)
      if (year_months.contains(m)) streams.push_back({12 * interval, year_start + m - 1});
  }
  if (streams.empty()) return "visits no month";
  return "";
}

// The days picked in each visited month, or `every_weekday` when the rule
// takes every day of its weekdays. The reason when they have no form here;
// empty otherwise.
std::string day_selectors(Date first, const RuleParts& p, std::vector<Selector>& selectors,
                          bool& every_weekday) {
  every_weekday = false;
  if (!p.days.empty() && !p.monthdays.empty())
    return "needs both a weekday and a day of the month";
  if (!p.setpos.empty()) {
    if (p.days.empty() || p.any_positioned)
      return "picks positions (BYSETPOS) among days that have no form here";
    SmallIntSet work;
    for (int w = 2; w <= 6; w++) work.insert(w);
    for (int pos : p.setpos) {
      const bool back = pos < 0;
      const int n = back ? -pos : pos;
      if (p.weekday_set == work) {
        selectors.push_back({Selector::kWorkDay, n, back, 0});
      } else if (p.weekday_set.size() == 7) {
        selectors.push_back({Selector::kMonthDay, n, back, 0});
      } else if (p.weekday_set.size() == 1) {
        selectors.push_back({Selector::kWeekDay, n, back, p.days[0].weekday});
      } else {
        return "picks positions (BYSETPOS) among days that have no form here";
      }
    }
  } else if (!p.days.empty()) {
    if (p.any_positioned && p.any_plain) return "mixes numbered and plain weekdays";
    if (p.any_plain) {
      every_weekday = true;
    } else {
      for (const DayEntry& e : p.days) {
        const bool back = e.position < 0;
        selectors.push_back(
            {Selector::kWeekDay, back ? -e.position : e.position, back, e.weekday});
      }
    }
  } else if (!p.monthdays.empty()) {
    for (int d : p.monthdays) selectors.push_back({Selector::kMonthDay, d < 0 ? -d : d, d < 0, 0});
  } else {
    selectors.push_back({Selector::kMonthDay, first.GetMDay(), false, 0});
  }
  return "";
}

// The months of `streams` as a set that repeats every year; false when they
// do not.
bool yearly_months(const std::vector<MonthStream>& streams, SmallIntSet& pattern) {
  for (const MonthStream& s : streams) {
    if (12 % s.interval != 0) return false;
    for (int j = 0; j < 12 / s.interval; j++) pattern.insert(month_of(s.anchor + j * s.interval));
  }
  return true;
}

// The sets of a monthly or yearly rule from its streams and selectors: a
// weekday set or a month-day set where the months repeat every year, else
// one set per stream and selector.
ImportedRule month_sets(Date first, const RuleParts& p, const std::vector<MonthStream>& streams,
                        const std::vector<Selector>& selectors, bool every_weekday) {
  ImportedRule out;
  SmallIntSet pattern;
  const bool yearly_pattern = yearly_months(streams, pattern);
  const std::vector<MonthStream> merged = merge_streams(streams);
  // Weekdays at several places of one cycle of months, or whole weekdays of
  // months that vary by year: one set of weekday places.
  bool places = merged.size() == 1 && (every_weekday ? !yearly_pattern : selectors.size() > 1);
  for (const Selector& s : selectors) places = places && s.what == Selector::kWeekDay;
  if (places && !p.setpos.empty()) places = false;
  if (places) {
    SmallIntSet forward[7], backward[7];
    if (every_weekday) {
      for (int w = 1; w <= 7; w++)
        if (p.weekday_set.contains(w)) forward[w - 1].insert(0);
    }
    bool fits = true;
    for (const Selector& s : selectors) {
      fits = fits && s.count >= 1 && s.count <= 5;
      (s.backward ? backward : forward)[s.weekday - 1].insert(s.count);
    }
    if (fits) {
      DateSet set;
      set.SetMonthWeekDays(merged[0].interval, first_of_month(merged[0].anchor), forward, backward);
      add_set(out, set, first);
      return out;
    }
  }
  if (every_weekday) {
    if (!yearly_pattern) return refuse("repeats on whole weekdays of months that vary by year");
    DateSet set;
    set.SetWeekSet(p.weekday_set, pattern);
    add_set(out, set, first);
    return out;
  }
  bool plain_days = yearly_pattern;
  for (const Selector& s : selectors)
    plain_days = plain_days && s.what == Selector::kMonthDay && !s.backward;
  if (plain_days && !(streams.size() == 1 && selectors.size() == 1)) {
    SmallIntSet day_set;
    for (const Selector& s : selectors) day_set.insert(s.count);
    DateSet set;
    set.SetMonthSet(day_set, pattern);
    add_set(out, set, first);
    return out;
  }

  if (merged.size() * selectors.size() > static_cast<size_t>(kMaxSplit))
    return refuse("would need more than " + std::to_string(kMaxSplit) + " entries");
  for (const MonthStream& s : merged) {
    for (const Selector& sel : selectors) {
      DateSet set;
      switch (sel.what) {
        case Selector::kMonthDay: {
          const int m = sel.backward ? s.anchor : fitting_month(s, sel.count);
          set.SetMonthDay(sel.count, s.interval, first_of_month(m), sel.backward);
          break;
        }
        case Selector::kWorkDay:
          set.SetMonthWorkDay(sel.count, s.interval, first_of_month(s.anchor), sel.backward);
          break;
        case Selector::kWeekDay:
          set.SetMonthWeekDay(sel.count, WeekDay(sel.weekday), s.interval,
                              first_of_month(s.anchor), sel.backward);
          break;
      }
      add_set(out, set, first);
    }
  }
  return out;
}

}  // namespace

ImportedRule import_rule(const icalrecurrencetype& rule, Date first) {
  std::string why = unsupported_parts(rule);
  if (!why.empty()) return refuse(why);
  RuleParts parts;
  why = decode_parts(rule, parts);
  if (!why.empty()) return refuse(why);

  icalrecurrencetype_frequency freq = rule.freq;
  if (freq == ICAL_DAILY_RECURRENCE) {
    ImportedRule out;
    bool done;
    why = daily_rule(rule.interval, first, parts, out, done);
    if (!why.empty()) return refuse(why);
    if (done) return out;
    freq = ICAL_MONTHLY_RECURRENCE;
  }
  if (freq == ICAL_WEEKLY_RECURRENCE) return weekly_rule(rule, first, parts);

  std::vector<MonthStream> streams;
  why = month_streams(freq, rule.interval, first, parts, streams);
  if (!why.empty()) return refuse(why);
  std::vector<Selector> selectors;
  bool every_weekday;
  why = day_selectors(first, parts, selectors, every_weekday);
  if (!why.empty()) return refuse(why);
  return month_sets(first, parts, streams, selectors, every_weekday);
}

// ----------------------------------------------------------- Listed days

namespace {

int grid_step(const std::vector<Date>& days) {
  int g = 0;
  for (size_t i = 1; i < days.size(); i++) g = std::gcd(g, days[i] - days[0]);
  return g;
}

}  // namespace

long listed_days_deletions(const std::vector<Date>& days) {
  if (days.size() < 2) return 0;
  const int g = grid_step(days);
  return static_cast<long>((days.back() - days.front()) / g + 1) - static_cast<long>(days.size());
}

DateSet listed_days(const std::vector<Date>& days) {
  DateSet set;
  if (days.size() == 1) {
    set.SetDate(days[0]);
    return set;
  }
  const int g = grid_step(days);
  set.SetDayBasedRepeat(g, days.front());
  set.SetStart(days.front());
  set.SetFinish(days.back());
  size_t next = 0;
  for (Date d = days.front(); d <= days.back(); d += g) {
    if (next < days.size() && days[next] == d) {
      next++;
    } else {
      set.DeleteOccurrence(d);
    }
  }
  return set;
}

}  // namespace vost
