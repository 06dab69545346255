// Changed occurrences. One occurrence of a repeating item (its series) can
// be changed on its own: it becomes an item of its own (its own date, time,
// text and options) that names the series by uid and the date of the
// occurrence it takes the place of, and the series skips that date (a
// deleted date). The link lives in two item options, so that a program that
// knows nothing of it keeps it, and queries need nothing new: the changed
// occurrence shows once, on its own date, the series not on the original
// one. A series can also be split at a date into the part before it and a
// new series from it on ("this and the following days").
#ifndef VOST_CALENDAR_SERIES_H_
#define VOST_CALENDAR_SERIES_H_

#include <memory>
#include <string>
#include <vector>

#include "calendar/item.h"
#include "time/date.h"

namespace vost {

class Calendar;

// "Series [uid]": the uid of the series; "SeriesDate [d/m/yyyy]": the date
// of the occurrence replaced, in the series' own days (its time zone's for
// an appointment in one).
inline constexpr char kSeriesOption[] = "Series";
inline constexpr char kSeriesDateOption[] = "SeriesDate";

struct SeriesLink {
  std::string uid;
  Date date;
};

// The link of a changed occurrence. False for any other item, and for one
// whose options do not both hold a value that can be read (an empty uid, a
// date that is no day of 1900..2400): such an item is an ordinary one.
bool series_link(const Item& item, SeriesLink& out);
// Makes `item` the changed occurrence of `date` of the series `uid`.
void set_series_link(Item& item, const std::string& uid, Date date);
// Makes `item` an ordinary item again.
void clear_series_link(Item& item);
// "d/m/yyyy", as calendar files write dates.
std::string series_date_text(Date d);

// The changed occurrence of `series` on `d`: a copy of the series (text,
// flags, options, time) that occurs on `d` only, linked to it; the series
// no longer occurs on `d`. Null, with `error` set and nothing changed, when
// the series does not repeat ("item does not repeat") or does not occur on
// `d` ("item does not occur on that date"). The todo rule is not applied:
// `d` is one of the series' own dates.
std::unique_ptr<Item> detach_occurrence(Item& series, Date d, const char*& error);

// Splits `series` at its occurrence `d`: the series ends on the day before
// `d`, and the returned new series (a copy with a uid of its own) has the
// same rule, bounds and deleted dates from `d` on. A counted end is
// shared out: the old part keeps the count of its dates, the new one the
// rest, so both end where the whole did. Null, with `error` set and nothing
// changed, when the series does not repeat, does not occur on `d`, or has
// no occurrence before `d` ("item does not occur before that date": the
// whole series is then meant). Changed occurrences of dates from `d` on are
// not touched here (see relink_overrides).
std::unique_ptr<Item> split_series(Item& series, Date d, const char*& error);

// The changed occurrences of the series `uid` among the items of
// `calendar`, in the calendar's order.
std::vector<Item*> overrides_of(const Calendar& calendar, const std::string& uid);

// Links the changed occurrences of `from_uid` in `calendar` whose original
// date is `from` or later to `to_uid` instead: after a split they belong to
// the new series. Answers the items relinked.
std::vector<Item*> relink_overrides(Calendar& calendar, const std::string& from_uid, Date from,
                                    const std::string& to_uid);

}  // namespace vost

#endif  // VOST_CALENDAR_SERIES_H_
