// Changed occurrences and the splitting of a series.
#include "calendar/series.h"

#include <cstdio>

#include "calendar/calendar.h"
#include "calendar/dateset.h"
#include "calendar/file_format.h"

namespace vost {

namespace {

// A date text "d/m/yyyy" filling all of `text`, within 1900..2400.
bool read_date_text(const std::string& text, Date& out) {
  // Both arrays are indexed by k, which counts the slashes seen so far: 0 for the day, 1 for the
  // month, 2 for the year.
  int field[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int k = 0;
  for (char c : text) {
    if (c == '/') {
      // A third slash ends the scan here, before k could index past the arrays.
      if (++k > 2) return false;
    } else if (c >= '0' && c <= '9') {
      // The limit of four digits keeps each field at 9999 or less, so the sum cannot overflow.
      // Leading zeros count as digits: "05/03/2024" passes, "00005/3/2024" does not.
      if (++digits[k] > 4) return false;
      field[k] = field[k] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  // Rejects missing slashes and empty fields such as "5//2024".
  if (k != 2 || digits[0] == 0 || digits[1] == 0 || digits[2] == 0) return false;
  const int day = field[0], month = field[1], year = field[2];
  // The month range is tested before the day, so Month(month) is only built from 1..12.
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
      day > Month(month).Size(year))
    return false;
  out = Date(day, Month(month), year);
  return true;
}

// How many dates the rule alone (deleted ones included) gives from `from`
// to `to`.
int rule_dates(const DateSet& set, Date from, Date to) {
  int n = 0;
  Date d = from, next;
  while (d <= to && set.rep().SearchFrom(d, next) && next <= to) {
    n++;
    // Stops at the last date there is, since the next step would go one day beyond it.
    if (next == Date::Last()) break;
    d = next + 1;
  }
  return n;
}

}  // namespace

bool series_link(const Item& item, SeriesLink& out) {
  const std::string* uid = item.fetch_option(kSeriesOption);
  const std::string* date = item.fetch_option(kSeriesDateOption);
  if (uid == nullptr || date == nullptr || uid->empty()) return false;
  Date d;
  // The date is read into a local first, so `out` keeps its old contents on every false return.
  if (!read_date_text(*date, d)) return false;
  out.uid = *uid;
  out.date = d;
  return true;
}

void set_series_link(Item& item, const std::string& uid, Date date) {
  item.store_option(kSeriesOption, uid);
  item.store_option(kSeriesDateOption, series_date_text(date));
}

void clear_series_link(Item& item) {
  item.remove_option(kSeriesOption);
  item.remove_option(kSeriesDateOption);
}

std::string series_date_text(Date d) {
  int mday, year;
  WeekDay wday;
  Month month;
  d.BreakDown(mday, wday, month, year);
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%d", mday, month.Index(), year);
  return text;
}

std::unique_ptr<Item> detach_occurrence(Item& series, Date d, const char*& error) {
  if (!series.dates().Repeats()) {
    error = "item does not repeat";
    return nullptr;
  }
  if (!series.dates().Contains(d)) {
    error = "item does not occur on that date";
    return nullptr;
  }
  std::unique_ptr<Item> one = series.clone();
  one->dates().SetDate(d);
  // A count belongs to the series, not to the one day taken out of it.
  one->remove_option(kCountProperty);
  set_series_link(*one, series.uid(), d);
  // The series changes last, after all checks have passed and the copy is linked.
  series.dates().DeleteOccurrence(d);
  return one;
}

std::unique_ptr<Item> split_series(Item& series, Date d, const char*& error) {
  DateSet& dates = series.dates();
  if (!dates.Repeats()) {
    error = "item does not repeat";
    return nullptr;
  }
  if (!dates.Contains(d)) {
    error = "item does not occur on that date";
    return nullptr;
  }
  Date first;
  // Guarantees the old part at least one date; a split at the first occurrence would leave it
  // empty.
  if (!dates.FirstOccurrence(first) || first >= d) {
    error = "item does not occur before that date";
    return nullptr;
  }
  dates.Normalize();
  const int count = dates.count();
  std::unique_ptr<Item> rest = series.clone();
  DateSet& later = rest->dates();
  if (count > 0) {
    // Deleted dates use up the count too. A daily series of 10 from 1 May, split on 4 May, gives
    // before = 3 even if 2 May was deleted, and the new part gets 7.
    const int before = rule_dates(dates, dates.start(), d - 1);
    later.SetCount(0);
    later.SetStart(d);
    later.SetCount(count - before);
    dates.SetCount(before);
  } else {
    later.SetStart(d);
    // The copy was made before this line, so it keeps the original finish while the old part is
    // cut short.
    dates.SetFinish(d - 1);
  }
  return rest;
}

std::vector<Item*> overrides_of(const Calendar& calendar, const std::string& uid) {
  std::vector<Item*> out;
  SeriesLink link;
  for (int i = 0; i < calendar.item_count(); i++) {
    Item* item = calendar.item_at(i);
    // `link` is reused between items, but it is compared only after series_link has filled it for
    // this one.
    if (series_link(*item, link) && link.uid == uid) out.push_back(item);
  }
  return out;
}

std::vector<Item*> relink_overrides(Calendar& calendar, const std::string& from_uid, Date from,
                                    const std::string& to_uid) {
  std::vector<Item*> out;
  SeriesLink link;
  // overrides_of returns a finished list, so changing the links below cannot disturb its scan.
  for (Item* item : overrides_of(calendar, from_uid)) {
    // The date compared is that of the occurrence replaced, not the item's present one: with a
    // split on 5 May, an occurrence moved from 10 May to 3 May still goes to the new series.
    if (!series_link(*item, link) || link.date < from) continue;
    set_series_link(*item, to_uid, link.date);
    out.push_back(item);
  }
  return out;
}

}  // namespace vost
