// Test helpers of the iCalendar module: random items of every kind and rule,
// with bounds, deletions and every field set now and then, and the days of
// a date set in a window.
#ifndef VOST_ICAL_ICAL_TEST_UTIL_H_
#define VOST_ICAL_ICAL_TEST_UTIL_H_

#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calendar/dateset.h"
#include "calendar/item.h"

namespace vost {
namespace testing {

class RandomItems {
 public:
  explicit RandomItems(uint32_t seed) : rng_(seed), extra_(seed ^ 0x9e3779b9u) {}

  // Whether sets may end after a number of times (a count) rather than on a
  // day.
  bool counts = true;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  Date Near() {
    return Date(Uniform(Date(1, Month(1), 1990).DayNumber(), Date(31, Month(12), 2012).DayNumber()));
  }

  SmallIntSet Members(int lo, int hi) {
    SmallIntSet s;
    switch (Uniform(0, 3)) {
      case 0:
        for (int i = lo; i <= hi; i++) s.insert(i);
        break;
      case 1:
        s.insert(Uniform(lo, hi));
        break;
      default:
        for (int i = lo; i <= hi; i++)
          if (Chance(40)) s.insert(i);
        break;
    }
    if (s.empty()) s.insert(Uniform(lo, hi));
    return s;
  }
  int MonthInterval() {
    static const int kCommon[] = {1, 1, 2, 3, 4, 6, 12, 12, 5, 7, 24, 36};
    return kCommon[Uniform(0, 11)];
  }

  // Kinds 0..11: single, days, months, month day, last day, work day, last
  // work day, weekday (or weekdays at several places), last weekday, weekday
  // set (or every n-th week on weekdays), month-day set, empty.
  void Dates(DateSet& s, int kind) {
    const Date anchor = Near();
    switch (kind) {
      case 0: s.SetDate(anchor); break;
      case 1: {
        static const int kCommon[] = {1, 2, 3, 7, 14, 21, 28, 10, 30, 365};
        s.SetDayBasedRepeat(kCommon[Uniform(0, 9)], anchor);
        break;
      }
      case 2: s.SetMonthBasedRepeat(MonthInterval(), anchor); break;
      case 3: s.SetMonthDay(Uniform(1, 31), MonthInterval(), anchor, false); break;
      case 4: s.SetMonthDay(Uniform(1, 31), MonthInterval(), anchor, true); break;
      case 5: s.SetMonthWorkDay(Uniform(1, 23), MonthInterval(), anchor, false); break;
      case 6: s.SetMonthWorkDay(Uniform(1, 23), MonthInterval(), anchor, true); break;
      case 7: {
        const int n = Uniform(1, 5), w = Uniform(1, 7), interval = MonthInterval();
        if (Extra(35)) {  // several places: the 1st and 3rd Sunday, the last Friday
          SmallIntSet forward[7], backward[7];
          forward[w - 1].insert(n);
          for (int k = ExtraUniform(1, 2); k > 0; k--) {
            const int v = ExtraUniform(1, 7), place = ExtraUniform(1, 5);
            (Extra(70) ? forward : backward)[v - 1].insert(place);
          }
          s.SetMonthWeekDays(interval, anchor, forward, backward);
          break;
        }
        s.SetMonthWeekDay(n, WeekDay(w), interval, anchor, false);
        break;
      }
      case 8:
        s.SetMonthWeekDay(Uniform(1, 5), WeekDay(Uniform(1, 7)), MonthInterval(), anchor, true);
        break;
      case 9: {
        const SmallIntSet weekdays = Members(1, 7), months = Members(1, 12);
        if (Extra(40)) {  // every n-th week on weekdays
          // Weeks begin on Monday or Sunday: libical, which the tests check
          // against, iterates weeks that begin on other days against the
          // standard (the oracle of the rules checks every week start).
          s.SetWeeksRepeat(ExtraUniform(2, 4), anchor, weekdays, Extra(70) ? 2 : 1);
          break;
        }
        s.SetWeekSet(weekdays, months);
        break;
      }
      case 10: s.SetMonthSet(Members(1, 31), Members(1, 12)); break;
      default: s.SetEmpty(); return;
    }
    const int shape = Uniform(0, 4);
    if (shape == 1 || shape == 3) s.SetStart(Near());
    if (shape == 2 || shape == 3) s.SetFinish(Near());
    if (shape == 4) {
      const int y = Uniform(1998, 2010);
      s.SetStart(Date(Uniform(1, 28), Month(Uniform(1, 12)), y));
      s.SetFinish(Date(31, Month(12), y));
    }
    if (counts && shape == 1 && Extra(40)) s.SetCount(ExtraUniform(1, 40));  // ends after n times
    if (Chance(50)) {
      Date d;
      bool ok = s.NextOccurrence(Date(1, Month(1), 2000) - Uniform(0, 400), d);
      for (int i = Uniform(1, 8); ok && i > 0; i--) {
        s.DeleteOccurrence(d);
        for (int skip = Uniform(0, 4); ok && skip >= 0; skip--) ok = s.NextOccurrence(d, d);
      }
      if (Chance(30)) s.DeleteOccurrence(Near());  // most likely no occurrence
    }
  }

  std::string Text() {
    static const char* const kTexts[] = {
        "Dentist", "", "Review [draft] with Bob\nroom 5", "trailing newline\n",
        "semi;colon, comma: and \\ backslash", "caf\xc3\xa9 \xe2\x82\xac", "\nstarts empty",
        "tab\there", "crlf\r\nline", "latin1 caf\xe9", "bell\x07", "two\n\nblank lines",
        "  padded both ways\t", "first line \n  second", "\tx\n",
    };
    return kTexts[Uniform(0, 14)];
  }

  // An item of kind `kind` (see Dates) with random fields.
  std::unique_ptr<Item> Make(int kind) {
    std::unique_ptr<Item> item;
    if (Chance(50)) {
      auto a = std::make_unique<Appointment>();
      a->set_start(Uniform(0, 1439));
      a->set_length(Uniform(1, 1440));
      if (Chance(60)) {
        std::vector<int> alarms;
        for (int n = Uniform(0, 4); n > 0; n--) alarms.push_back(Uniform(0, 60));
        a->set_alarms(alarms.data(), static_cast<int>(alarms.size()));
      }
      item = std::move(a);
    } else {
      auto n = std::make_unique<Notice>();
      if (Chance(20)) n->set_length(Uniform(1, 100));
      item = std::move(n);
    }
    item->set_text(Text());
    if (Chance(30)) item->set_owner(Chance(80) ? "alice" : Chance(50) ? "o'brien; the \"second\"" : "bob ");
    if (Chance(30)) item->set_remind(Uniform(-3, 30));
    if (Chance(30)) item->set_hilite(Chance(50) ? "holiday" : "never");
    if (Chance(25)) {
      item->set_todo(true);
      item->set_done(Chance(50));
      if (item->done() && Extra(70))
        item->set_completed(Date(ExtraUniform(Date(1, Month(1), 2000).DayNumber(),
                                              Date(31, Month(12), 2029).DayNumber())));
    }
    if (Chance(30)) item->store_option("Priority", Chance(50) ? "high" : "a\nb; c, d");
    if (Chance(10)) item->store_option("Color", "\x01odd");
    if (Chance(10)) item->store_option("Note", Chance(50) ? " spaced " : "");
    if (Extra(25)) item->set_location(Extra(70) ? "Room 4, east wing" : " a; b\nc ");
    if (Extra(25)) item->set_notes(Extra(50) ? "Bring the slides" : kNotes[ExtraUniform(0, 3)]);
    Dates(item->dates(), kind);
    return item;
  }

 private:
  // The wider item (several weekday places, every n-th week, counts,
  // location and notes) draws from a stream of its own, so that the sets of
  // the older kinds come out as they always did.
  int ExtraUniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(extra_); }
  bool Extra(int percent) { return ExtraUniform(1, 100) <= percent; }
  static constexpr const char* kNotes[] = {"two\n\nlines", "Review [draft]\n", "tab\tand ; , :",
                                           "caf\xc3\xa9"};

  std::mt19937 rng_;
  std::mt19937 extra_;
};

// The days of `s` from `from` to `to`.
inline std::vector<Date> DaysOf(const DateSet& s, Date from, Date to) {
  std::vector<Date> out;
  Date d;
  bool ok = s.NextOccurrence(from - 1, d);
  while (ok && d <= to) {
    out.push_back(d);
    ok = s.NextOccurrence(d, d);
  }
  return out;
}

// The days in `a` but not in `b`, as "d/m/y" words, for failure messages.
inline std::string DaysMissing(const std::vector<Date>& a, const std::vector<Date>& b) {
  std::string out;
  for (Date d : a) {
    bool found = false;
    for (Date e : b) found = found || e == d;
    if (found) continue;
    out += " " + std::to_string(d.GetMDay()) + "/" + std::to_string(d.GetMonth().Index()) + "/" +
           std::to_string(d.GetYear());
  }
  return out;
}

// Sets the process's time zone for the life of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_;
  std::string old_;
};

}  // namespace testing
}  // namespace vost

#endif  // VOST_ICAL_ICAL_TEST_UTIL_H_
