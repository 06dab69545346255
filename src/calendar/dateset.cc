// DateSet, its deleted-date index, the shared bounded search and
// normalization.
#include "calendar/dateset.h"

#include <algorithm>
#include <climits>

#include "base/check.h"
#include "calendar/dateset_kinds.h"
#include "calendar/work_calendar.h"

namespace vost {

// ---------------------------------------------------------------- DeletedDates

DeletedDates::DeletedDates(const DeletedDates& other)
    : dates_(other.dates_), lo_(other.lo_), hi_(other.hi_) {}

// Copies both bounds along with the list, since contains rejects a day outside them before it
// looks any further. The index object is kept but marked stale: its contents still describe the
// old list, and the next long lookup refills it.
DeletedDates& DeletedDates::operator=(const DeletedDates& other) {
  if (this == &other) return *this;
  dates_ = other.dates_;
  lo_ = other.lo_;
  hi_ = other.hi_;
  invalidate_index();
  return *this;
}

void DeletedDates::append(Date d) {
  const int32_t n = d.DayNumber();
  if (dates_.size() == 0) {
    // The first date sets both bounds outright. Taking min and max against the empty state, 0 and
    // -1, would leave lo_ stuck at 0 for a list holding just day 150000.
    lo_ = hi_ = n;
  } else {
    lo_ = std::min(lo_, n);
    hi_ = std::max(hi_, n);
  }
  dates_.append(d);
  // A bitmap index stays current while the date falls inside it; anything
  // else is rebuilt on the next lookup.
  if (index_ && index_->valid && !index_->bitmap.empty() && n >= index_->base &&
      n <= index_->bitmap_last()) {
    // Widened to 64 bits because the difference of two day numbers can exceed 32. The offset
    // splits into word and bit: 130 gives word 2, bit 2.
    const int64_t off = static_cast<int64_t>(n) - index_->base;
    index_->bitmap[off >> 6] |= uint64_t{1} << (off & 63);
  } else {
    invalidate_index();
  }
}

// Builds a second list instead of swapping elements out, so the survivors keep their order.
void DeletedDates::remove(Date d) {
  DateArray kept;
  for (int i = 0; i < dates_.size(); i++)
    if (dates_[i] != d) kept.append(dates_[i]);
  // Equal sizes mean that no entry matched, so the bounds and the index still describe the list
  // and stay.
  if (kept.size() == dates_.size()) return;
  dates_ = kept;
  recompute_bounds();
  index_.reset();
}

void DeletedDates::clear() {
  dates_.clear();
  lo_ = 0;
  hi_ = -1;
  index_.reset();
}

// Counts entries, not distinct days: a date listed twice counts twice. Normalize uses the result
// to decide whether any cleanup is due.
int DeletedDates::count_before(Date f) const {
  int count = 0;
  for (int i = 0; i < dates_.size(); i++) {
    if (dates_[i] < f) count++;
  }
  return count;
}

void DeletedDates::remove_before(Date f) {
  int i = 0;
  while (i < dates_.size()) {
    if (dates_[i] < f) {
      // The index stays put because the element moved in has not been examined yet. With f = 5,
      // the list 3 9 1 7 becomes 7 9 1 and then 7 9. When i is the last element it is assigned to
      // itself and then dropped.
      dates_[i] = dates_.last();
      dates_.remove_last();
    } else {
      i++;
    }
  }
  recompute_bounds();
  invalidate_index();
}

// Compares position by position, so the same dates appended in another order are unequal. Bounds
// and index are derived from the list and take no part.
bool DeletedDates::operator==(const DeletedDates& other) const {
  if (dates_.size() != other.dates_.size()) return false;
  for (int i = 0; i < dates_.size(); i++) {
    if (dates_[i] != other.dates_[i]) return false;
  }
  return true;
}

// Needed after removals, which may have taken the least or greatest date. Append can widen the
// bounds by itself.
void DeletedDates::recompute_bounds() {
  if (dates_.size() == 0) {
    lo_ = 0;
    hi_ = -1;
    return;
  }
  lo_ = hi_ = dates_[0].DayNumber();
  for (int i = 1; i < dates_.size(); i++) {
    lo_ = std::min(lo_, dates_[i].DayNumber());
    hi_ = std::max(hi_, dates_[i].DayNumber());
  }
}

// Requires lo_ <= n <= hi_ and a list that is not empty, as contains ensures. The bitmap read
// below has no range test of its own, so an n outside the bounds could index past its end.
bool DeletedDates::lookup(int32_t n) const {
  const int size = dates_.size();
  if (size <= kLinearLimit) {
    const Date* p = dates_.data();
    for (int i = 0; i < size; i++) {
      if (p[i].DayNumber() == n) return true;
    }
    return false;
  }
  if (!index_ || !index_->valid) rebuild_index();
  const Index& index = *index_;
  if (!index.bitmap.empty()) {
    const int64_t off = static_cast<int64_t>(n) - index.base;
    return ((index.bitmap[off >> 6] >> (off & 63)) & 1u) != 0;
  }
  return std::binary_search(index.sorted.begin(), index.sorted.end(), n);
}

// Const because a lookup triggers it; the index is mutable and the list is not touched. It relies
// on lo_ and hi_ being exact or wider than the list, since the bitmap is sized from them.
void DeletedDates::rebuild_index() const {
  if (!index_) index_ = std::make_unique<Index>();
  Index& index = *index_;
  index.bitmap.clear();
  index.sorted.clear();
  const int size = dates_.size();
  // A bitmap over [lo_, hi_] while it costs at most about four words per
  // listed date (10,000 dates: any span up to 2.5 million days).
  const int64_t span = static_cast<int64_t>(hi_) - lo_ + 1;
  // Rounded up to whole words. At 17 dates the limit below is 4 * 17 + 64 = 132 words, so a bitmap
  // is used up to a span of 8448 days; a wider span gets the sorted copy.
  const int64_t words = (span + 63) / 64;
  if (words <= 4 * static_cast<int64_t>(size) + 64) {
    index.base = lo_;
    index.bitmap.assign(static_cast<size_t>(words), 0);
    for (int i = 0; i < size; i++) {
      const int64_t off = static_cast<int64_t>(dates_[i].DayNumber()) - lo_;
      index.bitmap[off >> 6] |= uint64_t{1} << (off & 63);
    }
  } else {
    index.sorted.reserve(size);
    // Duplicates are copied too, which does no harm to a binary search for presence.
    for (int i = 0; i < size; i++) index.sorted.push_back(dates_[i].DayNumber());
    std::sort(index.sorted.begin(), index.sorted.end());
  }
  index.valid = true;
}

// ------------------------------------------------------------------ DateSetRep

DateSetRep::~DateSetRep() = default;

// Walks the rule's dates in ascending order through SearchFrom until one is not deleted. With a
// daily rule, day 5 deleted and from = 5, the first step finds 5, the second starts at 6 and
// returns it.
bool DateSetRep::Search(Date from, Date& result, Date start, Date finish,
                        const DeletedDates& deleted) const {
  Date d = from < start ? start : from;
  for (;;) {
    Date found;
    if (!SearchFrom(d, found)) return false;
    // SearchFrom gives the earliest date at or after d, so once that lies past finish no later
    // step can succeed.
    if (found > finish) return false;
    if (!deleted.contains(found)) {
      result = found;
      return true;
    }
    // Adding one to the greatest day number would overflow.
    if (found.DayNumber() == INT32_MAX) return false;
    d = found + 1;
  }
}

// Null tells the loop in Normalize that the rule is as simple as it gets, so a kind without a
// simpler form can inherit this.
std::unique_ptr<DateSetRep> DateSetRep::Simplify(Date&, Date&, const DeletedDates&) const {
  return nullptr;
}

// --------------------------------------------------------------------- DateSet

DateSet::DateSet()
    : rep_(new EmptyRep),
      normalized_(true),
      start_(Date::First()),
      finish_(Date::Last()) {}

DateSet::DateSet(const DateSet& other) : normalized_(true) {
  // Normalizing the source first lets the copy start with the flag set. It can rewrite the
  // source's mutable fields although the source is const, so it must come before any field is
  // read.
  other.Normalize();
  rep_ = other.rep_->Clone();
  deleted_ = other.deleted_;
  start_ = other.start_;
  finish_ = other.finish_;
  count_ = other.count_;
  work_ = other.work_;
  // Must follow the assignment of work_, from which the rule is handed a plain pointer; this set's
  // shared pointer keeps that calendar alive.
  AttachWork();
}

DateSet& DateSet::operator=(const DateSet& other) {
  if (this == &other) return *this;
  other.Normalize();
  std::unique_ptr<DateSetRep> copy = other.rep_->Clone();
  rep_ = std::move(copy);  // the old rule goes after the clone is made
  deleted_ = other.deleted_;
  start_ = other.start_;
  finish_ = other.finish_;
  count_ = other.count_;
  work_ = other.work_;
  AttachWork();
  normalized_ = true;
  return *this;
}

DateSet::~DateSet() = default;

bool DateSet::Contains(Date d) const {
  Normalize();
  return d >= start_ && d <= finish_ && rep_->Contains(d) && !deleted_.contains(d);
}

bool DateSet::IsEmpty() const {
  Normalize();
  Date first;
  return !FirstOccurrence(first);
}

bool DateSet::Repeats() const {
  Normalize();
  return rep_->RepeatType() != 0 && !IsEmpty();
}

bool DateSet::FirstOccurrence(Date& result) const {
  return rep_->Search(start_, result, start_, finish_, deleted_);
}

bool DateSet::NextOccurrence(Date d, Date& result) const {
  // Guards the d + 1 below, which must not step past the greatest day number.
  if (d >= Date::Last() && (d == Date::Last() || d.DayNumber() == INT32_MAX)) return false;
  return rep_->Search(d + 1, result, start_, finish_, deleted_);
}

bool DateSet::GetRange(Date& range_start, Date& range_finish) const {
  Normalize();
  Date first;
  if (!FirstOccurrence(first)) return false;
  if (Repeats()) {
    // These are the bounds, which need not be occurrences themselves: a start that falls between
    // two dates of the rule is returned as it stands.
    range_start = start_;
    range_finish = finish_;
  } else {
    range_start = range_finish = first;
  }
  return true;
}

int DateSet::GetType() const {
  Normalize();
  return rep_->RepeatType();
}

void DateSet::Describe(CharArray& buffer) const {
  Normalize();
  rep_->Describe(buffer);
}

// Leaves bounds, count and deleted dates alone, so each setter resets or replaces them after
// calling it.
void DateSet::Install(std::unique_ptr<DateSetRep> rep) {
  rep_ = std::move(rep);
  AttachWork();
  normalized_ = false;
}

void DateSet::SetWorkCalendar(std::shared_ptr<const WorkCalendar> work) {
  // The default calendar is stored as null, so a work_ that is set means working days other than
  // Monday to Friday. DependsOnWork relies on that.
  if (work && work->is_default()) work = nullptr;
  work_ = std::move(work);
  AttachWork();
}

// The test of the kind is what makes the cast valid. Other kinds take no calendar, and the set
// keeps it for a later working-day rule.
void DateSet::AttachWork() const {
  if (rep_->kind() == DateSetRep::Kind::kComplexMonths)
    static_cast<ComplexMonthsRep&>(*rep_).set_work(work_.get());
}

bool DateSet::DependsOnWork() const {
  return work_ && rep_->kind() == DateSetRep::Kind::kComplexMonths &&
         static_cast<const ComplexMonthsRep&>(*rep_).mtype() == ComplexMonthsRep::ByWorkDay;
}

void DateSet::ResetRestrictions() {
  start_ = Date::First();
  finish_ = Date::Last();
  deleted_.clear();
  count_ = 0;
}

void DateSet::SetEmpty() {
  Install(std::make_unique<EmptyRep>());
  ResetRestrictions();
}

void DateSet::SetDate(Date d) {
  Install(std::make_unique<SingleRep>(d));
  // Normalize later turns these bounds into the first and last date, because the single date
  // already says it all.
  start_ = d;
  finish_ = d;
  deleted_.clear();
  count_ = 0;
}

void DateSet::SetDayBasedRepeat(int interval, Date anchor) {
  VOST_CHECK(interval > 0, kDateSetModule);
  Install(std::make_unique<DaysRep>(interval, anchor));
  ResetRestrictions();
}

void DateSet::SetMonthBasedRepeat(int interval, Date anchor) {
  VOST_CHECK(interval > 0, kDateSetModule);
  Install(std::make_unique<MonthsRep>(interval, anchor));
  ResetRestrictions();
}

void DateSet::SetWeekSet(SmallIntSet weekdays, SmallIntSet months) {
  Install(std::make_unique<WeekDaysRep>(weekdays, months));
  ResetRestrictions();
}

void DateSet::SetMonthSet(SmallIntSet days, SmallIntSet months) {
  Install(std::make_unique<MonthDaysRep>(days, months));
  ResetRestrictions();
}

void DateSet::SetMonthDay(int count, int interval, Date anchor, bool backward) {
  VOST_CHECK(interval > 0, kDateSetModule);
  int mday, year;
  WeekDay wday;
  Month month;
  anchor.BreakDown(mday, wday, month, year);
  // With an anchor in April, count 15 becomes a MonthsRep anchored on 15 April. Count 31 does not
  // fit April's 30 days and takes the complex kind, as do counts below 1 and backward ones.
  if (!backward && count > 0 && count <= month.Size(year)) {
    Install(std::make_unique<MonthsRep>(interval, Date(count, month, year)));
  } else {
    Install(std::make_unique<ComplexMonthsRep>(count, interval, anchor, ComplexMonthsRep::ByDay,
                                               WeekDay::First(), backward));
  }
  ResetRestrictions();
}

void DateSet::SetMonthWorkDay(int count, int interval, Date anchor, bool backward) {
  VOST_CHECK(interval > 0, kDateSetModule);
  Install(std::make_unique<ComplexMonthsRep>(count, interval, anchor, ComplexMonthsRep::ByWorkDay,
                                             WeekDay::First(), backward));
  ResetRestrictions();
}

void DateSet::SetMonthWeekDay(int count, WeekDay weekday, int interval, Date anchor,
                              bool backward) {
  VOST_CHECK(interval > 0, kDateSetModule);
  Install(std::make_unique<ComplexMonthsRep>(count, interval, anchor, ComplexMonthsRep::ByWeek,
                                             weekday, backward));
  ResetRestrictions();
}

void DateSet::SetWeeksRepeat(int interval, Date anchor, SmallIntSet weekdays, int week_start) {
  Install(std::make_unique<WeeksRep>(interval, anchor, weekdays, week_start));
  ResetRestrictions();
}

void DateSet::SetMonthWeekDays(int interval, Date anchor, const SmallIntSet forward[7],
                               const SmallIntSet backward[7]) {
  VOST_CHECK(interval > 0, kDateSetModule);
  Install(std::make_unique<MonthWeekDaysRep>(interval, anchor, forward, backward));
  ResetRestrictions();
}

int DateSet::FormatMinorVersion() const {
  Normalize();
  const DateSetRep::Kind k = rep_->kind();
  return k == DateSetRep::Kind::kWeeks || k == DateSetRep::Kind::kMonthWeekDays ? 1 : 0;
}

void DateSet::SetStart(Date d) {
  start_ = d;
  // Runs after start_ is assigned, because CountedFinish counts from it.
  if (count_ > 0) finish_ = CountedFinish();
  normalized_ = false;
}

void DateSet::SetFinish(Date d) {
  finish_ = d;
  // An explicit finish ends the count; if it stayed, the next SetStart would compute the finish
  // anew and overwrite this one.
  count_ = 0;
  normalized_ = false;
}

void DateSet::SetCount(int n) {
  count_ = n > 0 ? n : 0;
  if (count_ > 0) finish_ = CountedFinish();
  normalized_ = false;
}

// Expects count_ > 0. Asks the rule directly, so deleted dates use up times. For every 7 days with
// start 100 on the rule and a count of 3, it finds 100, 107 and 114 and returns 114.
Date DateSet::CountedFinish() const {
  Date d = start_, found = start_;
  for (int i = 0; i < count_; i++) {
    if (!rep_->SearchFrom(d, found) || found >= Date::Last()) return Date::Last();
    d = found + 1;
  }
  return found;
}

void DateSet::DeleteOccurrence(Date d) {
  deleted_.append(d);
  normalized_ = false;
}

void DateSet::UndeleteOccurrence(Date d) {
  deleted_.remove(d);
  normalized_ = false;
}

void DateSet::Normalize() const {
  if (normalized_) return;
  // Marked first, so that a search made while normalising does not start
  // over.
  normalized_ = true;
  // The flag stays set here, so the set counts as normalized although its rule, bounds and deleted
  // dates were left untouched.
  if (DependsOnWork()) return;

  // No occurrence is the empty rule and one occurrence a single date, both
  // without bounds or deleted dates.
  Date f;
  // Both has_first and f are used again at the end, where deleted dates before f are cleared away.
  const bool has_first = FirstOccurrence(f);
  if (!has_first) {
    rep_ = std::make_unique<EmptyRep>();
    start_ = Date::First();
    finish_ = Date::Last();
    deleted_.clear();
    count_ = 0;
  } else {
    Date next;
    if (!NextOccurrence(f, next)) {
      rep_ = std::make_unique<SingleRep>(f);
      start_ = Date::First();
      finish_ = Date::Last();
      deleted_.clear();
      count_ = 0;
    }
  }

  // The rule simplifies itself as far as it can, and bounds that bound
  // nothing go. Run again when the start moves below, so that what the
  // simpler kinds make of the new start is not left for the next reading.
  const auto simplify = [this]() {
    // Repeats because the simpler rule may itself have a simpler form. Each round may also tighten
    // start_ and finish_, which is why the bounds are judged after the loop.
    for (;;) {
      std::unique_ptr<DateSetRep> simpler = rep_->Simplify(start_, finish_, deleted_);
      if (!simpler) break;
      rep_ = std::move(simpler);
    }
    // A start before the rule's first date bounds nothing.
    if (start_ != Date::First()) {
      Date d;
      // Looks at the rule alone, without deletions. A rule whose first date is on or after the
      // start loses nothing when the start goes, nor does one with no dates.
      if (!rep_->SearchFrom(Date::First(), d) || d >= start_) start_ = Date::First();
    }
    // A finish after the rule's last date bounds nothing.
    if (finish_ != Date::Last()) {
      Date d;
      // The first test keeps finish_ + 1 from overflowing.
      if (finish_.DayNumber() == INT32_MAX || !rep_->SearchFrom(finish_ + 1, d)) {
        finish_ = Date::Last();
      }
    }
  };
  simplify();

  // Deleted dates before the first occurrence go, the first occurrence
  // becoming the start.
  if (has_first && deleted_.count_before(f) >= 1) {
    // A count counts from the start, deleted dates too: the rule's dates
    // that the start now passes over were all deleted, and their times are
    // used up.
    if (count_ > 0) {
      Date d = start_, found;
      // Daily from day 100, count 5, with 100 and 101 deleted: f is 102, the loop passes two dates
      // and the count drops to 3, matching 102 to 104 under the unchanged finish. It stops at 1
      // because 0 would mean no count.
      while (count_ > 1 && rep_->SearchFrom(d, found) && found < f) {
        count_--;
        d = found + 1;
      }
    }
    // The start has to move to f along with the removal below: without it, the deleted dates
    // dropped from the list would become occurrences again.
    start_ = f;
    deleted_.remove_before(f);
    simplify();
  }
}

}  // namespace vost
