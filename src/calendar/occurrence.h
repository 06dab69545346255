// The occurrences of an item as the calendar shows them: its DateSet, with
// one rule of the item's own on top. A pending todo (todo flag set, done flag
// clear) does not show on past days: it shows from today on, and an overdue
// one shows on today. A todo ticked done today (its day of completion is
// today) counts as pending until the day changes, so that ticking it does
// not make it vanish from under the user's hand; from the next day on it
// shows on its own dates, as every done item does.
#ifndef VOST_CALENDAR_OCCURRENCE_H_
#define VOST_CALENDAR_OCCURRENCE_H_

#include "time/date.h"

namespace vost {

class Item;

// `today` defaults to Date::Today(), the program's clock, read afresh at
// each call.

// Whether the item shows on d. A pending todo shows on no day before today
// and on today exactly when its first occurrence is today or earlier.
bool occurs_on(const Item& item, Date d, Date today = Date::Today());

// The first day the item shows on; false when its DateSet is empty. A
// pending todo whose first occurrence is past shows on today.
bool first_occurrence(const Item& item, Date& result, Date today = Date::Today());

// The first day after d the item shows on. Asked from a day before today, a
// pending todo answers its first occurrence, moved to today when it is
// earlier: so it shows at most once before its regular occurrences after
// today, and never on a past day. The result is always later than d.
bool next_occurrence(const Item& item, Date d, Date& result, Date today = Date::Today());

// The first day on or after `from` the item shows on; from may be any day
// number, the least included.
bool occurrence_from(const Item& item, Date from, Date& result, Date today);

// The DateSet's range (DateSet::GetRange); a pending todo's range
// starts no earlier than today, while its finish stays, so that it may lie
// before the start.
bool occurrence_range(const Item& item, Date& range_start, Date& range_finish,
                      Date today = Date::Today());

// Deletes the item's occurrence on d. For a pending todo a day before today
// is left alone (the todo does not show there); today, when the todo shows
// on it, moves the start to tomorrow, so that the todo and every earlier
// occurrence go.
void delete_occurrence(Item& item, Date d, Date today = Date::Today());

// Whether the item is an open todo carried over from a past day; `since`
// is then its first occurrence, the day it was due.
bool overdue_since(const Item& item, Date& since, Date today = Date::Today());

// Whether the item is a todo ticked done on `today`.
bool done_today(const Item& item, Date today = Date::Today());

}  // namespace vost

#endif  // VOST_CALENDAR_OCCURRENCE_H_
