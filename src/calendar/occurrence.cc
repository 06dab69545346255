// The todo rule on top of an item's DateSet.
#include "calendar/occurrence.h"

#include <cstdint>

#include "calendar/item.h"

namespace vost {

namespace {

// A todo that the todo rule places: an open one, or one ticked done today,
// which stays where it showed while open until the day changes.
bool pending(const Item& item, Date today) {
  if (!item.todo()) return false;
  if (!item.done()) return true;
  Date completed;
  return item.completed_on(completed) && completed == today;
}

}  // namespace

bool occurs_on(const Item& item, Date d, Date today) {
  const DateSet& dates = item.dates();
  if (!pending(item, today) || d > today) return dates.Contains(d);
  if (d < today) return false;
  Date first;
  // Today need not be one of the item's dates: a single date three days ago is enough.
  return dates.FirstOccurrence(first) && first <= today;
}

bool first_occurrence(const Item& item, Date& result, Date today) {
  Date first;
  if (!item.dates().FirstOccurrence(first)) return false;
  result = pending(item, today) && first < today ? today : first;
  return true;
}

bool next_occurrence(const Item& item, Date d, Date& result, Date today) {
  if (!pending(item, today) || d >= today) return item.dates().NextOccurrence(d, result);
  return first_occurrence(item, result, today);
}

bool occurrence_from(const Item& item, Date from, Date& result, Date today) {
  // The least day number has no day before it, so from - 1 would overflow.
  if (from.DayNumber() == INT32_MIN) return first_occurrence(item, result, today);
  return next_occurrence(item, from - 1, result, today);
}

bool occurrence_range(const Item& item, Date& range_start, Date& range_finish, Date today) {
  Date start, finish;
  if (!item.dates().GetRange(start, finish)) return false;
  if (pending(item, today) && start < today) start = today;
  range_start = start;
  range_finish = finish;
  return true;
}

void delete_occurrence(Item& item, Date d, Date today) {
  DateSet& dates = item.dates();
  if (!pending(item, today) || d > today) {
    dates.DeleteOccurrence(d);
    return;
  }
  if (d < today) return;
  Date first;
  if (dates.FirstOccurrence(first) && first <= today) dates.SetStart(today + 1);
}

}  // namespace vost

namespace vost {

bool overdue_since(const Item& item, Date& since, Date today) {
  if (!item.todo() || item.done()) return false;
  Date first;
  if (!item.dates().FirstOccurrence(first) || first >= today) return false;
  since = first;
  return true;
}

bool done_today(const Item& item, Date today) {
  Date completed;
  return item.todo() && item.done() && item.completed_on(completed) && completed == today;
}

}  // namespace vost
