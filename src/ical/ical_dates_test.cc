// The iCalendar form of date sets, checked against libical itself: for
// thousands of generated sets of every rule kind, with bounds and deleted
// dates, libical's own recurrence expansion of the exported rule lists the
// same days as the set over ten years; and importing the rule gives back a
// set with the same days and the same kind.
#include "ical/ical_dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "calendar/dateset_kinds.h"
#include "ical/ical_test_util.h"

namespace vost {
namespace {

const Date kWindowStart(1, Month(1), 2000);
const Date kWindowEnd(31, Month(12), 2009);

// Random sets of every kind (0..10 of RandomItems::Dates), anchored, bounded
// and thinned near the window.
using Generator = testing::RandomItems;

std::vector<Date> Ours(const DateSet& s, Date from, Date to) {
  std::vector<Date> out;
  Date d;
  bool ok = s.NextOccurrence(from - 1, d);
  while (ok && d <= to) {
    out.push_back(d);
    ok = s.NextOccurrence(d, d);
  }
  return out;
}

std::string DateText(Date d) {
  const icaltimetype t = ical_date(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", t.year, t.month, t.day);
  return buf;
}

// The event of an exported set, as text.
std::string EventText(const IcalDates& e) {
  std::string text = "BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20240101T000000Z\r\n";
  text += "DTSTART;VALUE=DATE:" + DateText(e.any ? e.first : Date::First()) + "\r\n";
  if (e.repeats) {
    text += "RRULE:" + e.rule;
    if (e.bounded) text += ";UNTIL=" + DateText(e.until);
    text += "\r\n";
  }
  if (!e.any) text += "EXDATE;VALUE=DATE:" + DateText(Date::First()) + "\r\n";
  for (Date d : e.excluded) text += "EXDATE;VALUE=DATE:" + DateText(d) + "\r\n";
  return text + "END:VEVENT\r\n";
}

void Collect(icalcomponent*, icaltime_span* span, void* data) {
  const time_t t = span->start;
  struct tm tm;
  gmtime_r(&t, &tm);
  static_cast<std::vector<Date>*>(data)->push_back(
      Date(tm.tm_mday, Month(tm.tm_mon + 1), tm.tm_year + 1900));
}

// libical's expansion of the event `event_text` over [from, to].
std::vector<Date> Theirs(const std::string& event_text, Date from_day = kWindowStart,
                         Date to_day = kWindowEnd) {
  const std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:test\r\n" + event_text +
                           "END:VCALENDAR\r\n";
  icalcomponent* cal = icalparser_parse_string(text.c_str());
  EXPECT_NE(cal, nullptr);
  std::vector<Date> out;
  if (cal == nullptr) return out;
  icalcomponent* event = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
  icaltimetype from = ical_date(from_day), to = ical_date(to_day + 1);
  icalcomponent_foreach_recurrence(event, from, to, Collect, &out);
  icalcomponent_free(cal);
  std::sort(out.begin(), out.end());
  std::vector<Date> in;
  for (Date d : out)
    if (d >= from_day && d <= to_day) in.push_back(d);
  return in;
}

std::string Describe(const DateSet& s) {
  CharArray text;
  s.Write(text);
  return std::string(text.data() ? text.data() : "", text.size());
}

TEST(IcalDatesTest, LibicalExpandsEveryKindAsWeDo) {
  Generator g(5545);
  std::map<int, int> checked;  // per kind, sets with days in the window
  for (int round = 0; round < 4400; round++) {
    const int kind = round % 11;
    DateSet s;
    g.Dates(s, kind);
    const IcalDates e = export_dates(s);
    const std::vector<Date> ours = Ours(s, kWindowStart, kWindowEnd);
    const std::string event = EventText(e);
    ASSERT_EQ(Theirs(event), ours) << Describe(s) << event;
    if (!ours.empty()) checked[kind]++;
  }
  for (int kind = 0; kind < 11; kind++) EXPECT_GT(checked[kind], 20) << "kind " << kind;
}

// A day of every n-th month is one kind, whichever anchor month it had: an
// anchor in a month without that day (the 31st counted from February) makes
// a ComplexMonthsRep that imports as the equal MonthsRep.
DateSetRep::Kind Family(DateSetRep::Kind k) {
  return k == DateSetRep::Kind::kMonths ? DateSetRep::Kind::kComplexMonths : k;
}

TEST(IcalDatesTest, ExportedRulesImportAsTheSameKindAndDays) {
  Generator g(2445);
  // The rule alone, without its COUNT or UNTIL: bounds are the caller's.
  g.counts = false;
  for (int round = 0; round < 2200; round++) {
    DateSet s;
    g.Dates(s, round % 11);
    const IcalDates e = export_dates(s);
    if (!e.repeats) continue;
    const icalrecurrencetype rule = icalrecurrencetype_from_string(e.rule.c_str());
    ImportedRule imported = import_rule(rule, e.first);
    ASSERT_EQ(imported.sets.size(), 1u) << e.rule << " " << imported.reason;
    DateSet& back = imported.sets[0];
    if (e.bounded) back.SetFinish(e.until);
    for (Date d : e.excluded) back.DeleteOccurrence(d);
    back.GetType();
    s.GetType();
    EXPECT_EQ(Family(back.rep().kind()), Family(s.rep().kind())) << Describe(s) << Describe(back);
    const Date from = e.first, to = std::min(Date::Last(), e.first + 3660);
    EXPECT_EQ(Ours(back, from, to), Ours(s, from, to)) << Describe(s) << Describe(back);
  }
}

TEST(IcalDatesTest, EmptyAndSingleSets) {
  DateSet empty;
  EXPECT_FALSE(export_dates(empty).any);
  DateSet gone;
  gone.SetDate(Date(100));
  gone.DeleteOccurrence(Date(100));
  EXPECT_FALSE(export_dates(gone).any);
  EXPECT_TRUE(Theirs(EventText(export_dates(gone)), Date::First(), Date(1000)).empty());

  DateSet one;
  one.SetDate(Date(5, Month(3), 2003));
  const IcalDates e = export_dates(one);
  EXPECT_TRUE(e.any);
  EXPECT_FALSE(e.repeats);
  EXPECT_EQ(e.first, Date(5, Month(3), 2003));
}

// The exact rule text of each kind, as other programs read it.
TEST(IcalDatesTest, RuleTexts) {
  const Date mar3(3, Month(3), 2003);  // a Monday
  struct Case {
    const char* name;
    void (*make)(DateSet&, Date);
    const char* rule;
  } cases[] = {
      {"every 3 days", [](DateSet& s, Date a) { s.SetDayBasedRepeat(3, a); }, "FREQ=DAILY;INTERVAL=3"},
      {"daily", [](DateSet& s, Date a) { s.SetDayBasedRepeat(1, a); }, "FREQ=DAILY"},
      {"every 2 weeks", [](DateSet& s, Date a) { s.SetDayBasedRepeat(14, a); },
       "FREQ=WEEKLY;INTERVAL=2"},
      {"monthly", [](DateSet& s, Date a) { s.SetMonthBasedRepeat(1, a); },
       "FREQ=MONTHLY;BYMONTHDAY=3"},
      {"annual", [](DateSet& s, Date a) { s.SetMonthBasedRepeat(12, a); },
       "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=3"},
      {"second last day", [](DateSet& s, Date a) { s.SetMonthDay(2, 1, a, true); },
       "FREQ=MONTHLY;BYMONTHDAY=-2"},
      {"third thursday", [](DateSet& s, Date a) { s.SetMonthWeekDay(3, WeekDay(5), 1, a, false); },
       "FREQ=MONTHLY;BYDAY=3TH"},
      {"last friday every 2 months",
       [](DateSet& s, Date a) { s.SetMonthWeekDay(1, WeekDay(6), 2, a, true); },
       "FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR"},
      {"first working day", [](DateSet& s, Date a) { s.SetMonthWorkDay(1, 1, a, false); },
       "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1"},
      {"fourth last working day every 2 years",
       [](DateSet& s, Date a) { s.SetMonthWorkDay(4, 24, a, true); },
       "FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-4"},
      {"weekday set",
       [](DateSet& s, Date) {
         SmallIntSet w, m;
         w.insert(2), w.insert(4), w.insert(6), w.insert(1);
         for (int i = 1; i <= 12; i++) m.insert(i);
         s.SetWeekSet(w, m);
       },
       "FREQ=WEEKLY;BYDAY=MO,WE,FR,SU"},
      {"weekday set in months",
       [](DateSet& s, Date) {
         SmallIntSet w, m;
         w.insert(2), w.insert(3), m.insert(3), m.insert(4);
         s.SetWeekSet(w, m);
       },
       "FREQ=WEEKLY;BYDAY=MO,TU;BYMONTH=3,4"},
      {"month days",
       [](DateSet& s, Date) {
         SmallIntSet d, m;
         d.insert(1), d.insert(15);
         for (int i = 1; i <= 12; i++) m.insert(i);
         s.SetMonthSet(d, m);
       },
       "FREQ=MONTHLY;BYMONTHDAY=1,15"},
      {"month days in months",
       [](DateSet& s, Date) {
         SmallIntSet d, m;
         d.insert(1), d.insert(15), m.insert(1), m.insert(6);
         s.SetMonthSet(d, m);
       },
       "FREQ=YEARLY;BYMONTH=1,6;BYMONTHDAY=1,15"},
  };
  for (const Case& c : cases) {
    DateSet s;
    c.make(s, mar3);
    EXPECT_EQ(export_dates(s).rule, c.rule) << c.name;
  }
}

TEST(IcalDatesTest, BoundsAndDeletions) {
  DateSet s;
  const Date a(3, Month(3), 2003);
  s.SetDayBasedRepeat(7, a);
  s.SetStart(a + 1);
  s.SetFinish(a + 70);
  s.DeleteOccurrence(a + 14);
  s.DeleteOccurrence(a + 14);
  s.DeleteOccurrence(a + 15);  // no occurrence: excludes nothing
  s.DeleteOccurrence(a + 700);  // past the finish
  const IcalDates e = export_dates(s);
  EXPECT_EQ(e.first, a + 7);
  EXPECT_TRUE(e.bounded);
  EXPECT_EQ(e.until, a + 70);
  EXPECT_EQ(e.excluded, std::vector<Date>{a + 14});
}

// Rules of other programs: each imports as the sets that hold exactly its
// days, checked against libical's expansion; those without an exact form
// say why.
TEST(IcalDatesTest, ForeignRules) {
  struct Case {
    const char* rule;
    const char* start;
    size_t sets;  // 0: no exact form
    bool libical_agrees = true;
  } cases[] = {
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "20030306", 1},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;WKST=SU", "20030306", 1},
      {"FREQ=WEEKLY;INTERVAL=3", "20030306", 1},
      {"FREQ=WEEKLY", "20030306", 1},
      {"FREQ=MONTHLY;BYDAY=1MO,3MO", "20030303", 1},
      {"FREQ=MONTHLY;BYDAY=MO", "20030303", 1},
      {"FREQ=MONTHLY;INTERVAL=2;BYDAY=MO,FR", "20030303", 1},
      {"FREQ=MONTHLY;INTERVAL=5;BYDAY=MO", "20030303", 1},
      {"FREQ=MONTHLY;BYMONTHDAY=1,-1", "20030301", 2},
      {"FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=1,15", "20030301", 1},
      {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=1,15", "20030301", 2},
      {"FREQ=MONTHLY;BYMONTH=1,4,7,10;BYDAY=-1FR", "20030131", 1},
      {"FREQ=MONTHLY;BYMONTH=1,2,7;BYDAY=-1FR", "20030131", 3},
      {"FREQ=MONTHLY;INTERVAL=2;BYMONTH=1,3,6", "20030115", 1},
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1,1", "20030303", 2},
      {"FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=-3", "20030329", 1},
      {"FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2", "20030311", 1},
      {"FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1", "20030301", 0},
      {"FREQ=YEARLY", "20040229", 1},
      {"FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "20030330", 1},
      {"FREQ=YEARLY;BYMONTH=1,7", "20030315", 1},
      // libical reads this as 13 January only, the standard as the 13th of
      // every month.
      {"FREQ=YEARLY;BYMONTHDAY=13", "20030113", 1, false},
      {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", "20031127", 1},
      {"FREQ=YEARLY;BYDAY=20MO", "20030512", 0},
      {"FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "20030512", 0},
      {"FREQ=YEARLY;BYYEARDAY=100", "20030410", 0},
      {"FREQ=YEARLY;BYMONTH=1,7;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20030731", 0},
      {"FREQ=DAILY;BYMONTH=3", "20030301", 1},
      {"FREQ=DAILY;BYDAY=MO,WE", "20030303", 1},
      // libical gives no day at all for a negative month day in a daily rule.
      {"FREQ=DAILY;BYMONTHDAY=-1", "20030331", 1, false},
      {"FREQ=DAILY;INTERVAL=2;BYDAY=MO", "20030303", 0},
      {"FREQ=DAILY;BYHOUR=9,17", "20030303", 0},
      {"FREQ=HOURLY", "20030303", 0},
      {"FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", "20030613", 0},
  };
  for (const Case& c : cases) {
    const icalrecurrencetype rule = icalrecurrencetype_from_string(c.rule);
    const icaltimetype t = icaltime_from_string(c.start);
    const Date first = date_of(t);
    const ImportedRule imported = import_rule(rule, first);
    EXPECT_EQ(imported.sets.size(), c.sets) << c.rule << " " << imported.reason;
    if (c.sets == 0) {
      EXPECT_FALSE(imported.reason.empty()) << c.rule;
      continue;
    }
    std::vector<Date> ours;
    for (const DateSet& s : imported.sets) {
      const std::vector<Date> part = Ours(s, kWindowStart, kWindowEnd);
      ours.insert(ours.end(), part.begin(), part.end());
    }
    std::sort(ours.begin(), ours.end());
    const std::string event = std::string("BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20240101T000000Z\r\n") +
                              "DTSTART;VALUE=DATE:" + c.start + "\r\nRRULE:" + c.rule +
                              "\r\nEND:VEVENT\r\n";
    if (!c.libical_agrees) continue;
    std::vector<Date> theirs = Theirs(event);
    // DTSTART counts as a day of the event even when the rule skips it.
    if (std::find(ours.begin(), ours.end(), first) == ours.end())
      theirs.erase(std::remove(theirs.begin(), theirs.end(), first), theirs.end());
    EXPECT_EQ(ours, theirs) << c.rule;
  }
}

TEST(IcalDatesTest, ListedDays) {
  const std::vector<std::vector<int>> lists = {
      {100}, {100, 107, 121, 128}, {100, 101, 103}, {100, 130, 190}};
  for (const auto& list : lists) {
    std::vector<Date> days;
    for (int n : list) days.push_back(Date(n));
    const DateSet s = listed_days(days);
    EXPECT_EQ(Ours(s, Date(0), Date(1000)), days);
  }
  EXPECT_EQ(listed_days_deletions({Date(100), Date(107), Date(121), Date(128)}), 1);
  EXPECT_EQ(listed_days_deletions({Date(100), Date(130), Date(190)}), 1);
}

}  // namespace
}  // namespace vost
