// A DateSet is the set of days on which an item occurs: a repetition rule
// (a DateSetRep: empty, one date, every n days, monthly, weekday or month-day
// sets) restricted by a start, a finish and a list of deleted dates.
// The rule kinds are in dateset_kinds.h.
#ifndef VOST_CALENDAR_DATESET_H_
#define VOST_CALENDAR_DATESET_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/arrays.h"
#include "calendar/datearray.h"
#include "calendar/smallintset.h"
#include "time/date.h"

namespace vost {

class Lexer;         // calendar/lexer.h
class WorkCalendar;  // calendar/work_calendar.h

// The deleted dates of a DateSet: a DateArray in its specified order (files
// list them in that order) with a lookup index beside it, so that asking
// whether a date is deleted costs O(1) (or O(log n) for a list of a few dates
// spread over millions of days) instead of a scan of the list. The index is
// rebuilt lazily on the first lookup after a change. Duplicates and dates that
// are not occurrences are kept as they were appended.
class DeletedDates {
 public:
  DeletedDates() = default;
  // Copies the list; the copy builds its own index when it needs one.
  DeletedDates(const DeletedDates& other);
  DeletedDates& operator=(const DeletedDates& other);

  int size() const { return dates_.size(); }
  bool empty() const { return dates_.size() == 0; }
  Date operator[](int i) const { return dates_[i]; }
  const DateArray& dates() const { return dates_; }

  void append(Date d);
  // Drops every entry equal to d.
  void remove(Date d);
  void clear();
  // Whether d is in the list.
  bool contains(Date d) const {
    if (dates_.size() == 0) return false;
    const int32_t n = d.DayNumber();
    if (n < lo_ || n > hi_) return false;
    return lookup(n);
  }
  // Number of listed dates earlier than f.
  int count_before(Date f) const;
  // Drops the dates earlier than f (Normalize, once the first occurrence
  // is the start): walks the list from index 0; an element
  // earlier than f is overwritten by the last element, which is removed, and
  // the same index is examined again. The survivors' order is the one files
  // then list them in.
  void remove_before(Date f);

  bool operator==(const DeletedDates& other) const;
  bool operator!=(const DeletedDates& other) const { return !(*this == other); }

 private:
  // Up to kLinearLimit dates are scanned. Beyond that: a bitmap over the
  // listed days while it is not much larger than the list, else a sorted copy
  // searched by halving. Only lists that long carry an index at all.
  static constexpr int kLinearLimit = 16;
  struct Index {
    bool valid = false;
    int32_t base = 0;  // day number of the bitmap's bit 0
    std::vector<uint64_t> bitmap;
    std::vector<int32_t> sorted;
    int64_t bitmap_last() const { return base + 64 * static_cast<int64_t>(bitmap.size()) - 1; }
  };

  bool lookup(int32_t n) const;
  void rebuild_index() const;
  void recompute_bounds();
  void invalidate_index() {
    if (index_) index_->valid = false;
  }

  DateArray dates_;
  int32_t lo_ = 0, hi_ = -1;  // least and greatest listed day numbers
  mutable std::unique_ptr<Index> index_;
};

// The rule of a DateSet. Virtual operations in their fixed slot order:
// destructor, Clone, RepeatType, Describe, Contains, Search, SearchFrom, Read,
// Write, Simplify.
class DateSetRep {
 public:
  // Which concrete kind an object is (a plain field, not a virtual slot).
  enum class Kind {
    kEmpty, kSingle, kDays, kComplexMonths, kMonths, kWeekDays, kMonthDays,
    // Kinds that a calendar file of format 2.1 may hold and one of 2.0 cannot.
    kWeeks, kMonthWeekDays
  };

  explicit DateSetRep(Kind kind) : kind_(kind) {}
  DateSetRep(const DateSetRep&) = delete;
  DateSetRep& operator=(const DateSetRep&) = delete;

  // Slot 0.
  virtual ~DateSetRep();
  // Slot 1: an independent copy of the same kind and parameters.
  virtual std::unique_ptr<DateSetRep> Clone() const = 0;
  // Slot 2: 0 = no repetition, 1..11 the named repetitions, 12 complex
  // (RepeatTypeName gives the names).
  virtual int RepeatType() const = 0;
  // Slot 3: appends the English description (no line end, no NUL).
  virtual void Describe(CharArray& buffer) const = 0;
  // Slot 4: whether the rule alone (no bounds, no deletions) produces d.
  virtual bool Contains(Date d) const = 0;
  // Slot 5: the earliest date >= max(from, start) that the rule produces, that
  // is <= finish and not deleted. Implemented here once for every kind; each
  // step costs one SearchFrom and one lookup in the deleted-date index, and
  // each deleted occurrence met costs one more step. `result` is written
  // only on success.
  virtual bool Search(Date from, Date& result, Date start, Date finish,
                      const DeletedDates& deleted) const;
  // Slot 6: the earliest date >= from that the rule alone produces; false when
  // there is none (the monthly and set kinds give up after the year 2400).
  // `result` is written only on success.
  virtual bool SearchFrom(Date from, Date& result) const = 0;
  // Slot 7: reads the kind's parameters from a calendar file,
  // starting just after the kind's keyword. False on any failure; the caller
  // then discards the object.
  virtual bool Read(Lexer& lexer) = 0;
  // Slot 8: appends the kind's keyword and parameters.
  virtual void Write(CharArray& buffer) const = 0;
  // Slot 9: a simpler kind with the same dates within the given bounds and
  // deletions, or null. May tighten start and finish (never widen them). Only
  // WeekDaysRep and MonthDaysRep offer anything.
  virtual std::unique_ptr<DateSetRep> Simplify(Date& start, Date& finish,
                                               const DeletedDates& deleted) const;

  Kind kind() const { return kind_; }

 private:
  const Kind kind_;
};

// The fixed name of a repetition type code: "" for 0, "Daily" for
// 1, ... "Annual" for 11, and "Complex" for 12 and any other value.
const char* RepeatTypeName(int code);

// See the top of this file. Queries that say so normalize first:
// that rewrites the rule, bounds and deleted list into their canonical form
// without changing which dates the set holds, so those queries are const.
// Not thread-safe, not even for concurrent reads.
class DateSet {
 public:
  // An EmptyRep without bounds or deletions, normalized.
  DateSet();
  // Both copy a normalized source (normalizing it first) and mark the copy
  // normalized.
  DateSet(const DateSet& other);
  DateSet& operator=(const DateSet& other);
  ~DateSet();

  // --- Queries.
  // Normalizes; whether the rule holds d, start <= d <= finish and d is not
  // deleted.
  bool Contains(Date d) const;
  // Normalizes; true when there is no first occurrence.
  bool IsEmpty() const;
  // Normalizes; RepeatType is not 0 and the set is not empty.
  bool Repeats() const;
  // The first occurrence. Does not normalize. `result` written only on success.
  bool FirstOccurrence(Date& result) const;
  // The first occurrence after d; false at once when d is the last date (or
  // later than any day number). Does not normalize.
  bool NextOccurrence(Date d, Date& result) const;
  // Normalizes; false when the set is empty. A repeating set gives its
  // (normalized) start and finish, an unbounded one the first and last date;
  // otherwise the one occurrence twice.
  bool GetRange(Date& range_start, Date& range_finish) const;
  // Normalizes; the rule's RepeatType.
  int GetType() const;
  // Normalizes; appends the rule's description (bounds and deletions are not
  // described).
  void Describe(CharArray& buffer) const;

  // --- Text form.
  // Normalizes, then appends the date-set text (kind part, Start, Finish,
  // Deleted lines, " End\n"). Never writes a date that Read refuses: a bound
  // outside 1900..2400 that bounds nothing is left out, as is a deleted date
  // outside that range.
  void Write(CharArray& buffer) const;
  // Reads one date-set text; on success the lexer stands just after `End`,
  // the rule is replaced, Start/Finish lines replace the bounds and Deleted
  // lines are appended to the deleted list. On failure the set is left
  // exactly as it was (the lexer's position is the caller's business).
  bool Read(Lexer& lexer);

  // --- Rule setting: each replaces the rule and clears the normalized flag;
  // all but SetDate also reset start and finish to the first and last date and
  // empty the deleted list.
  void SetEmpty();
  // One date; start and finish become d, the deleted list is emptied.
  void SetDate(Date d);
  // Every `interval` days from the anchor, both ways. Requires interval > 0.
  void SetDayBasedRepeat(int interval, Date anchor);
  // The anchor's day of the month every `interval` months, both ways.
  // Requires interval > 0.
  void SetMonthBasedRepeat(int interval, Date anchor);
  void SetWeekSet(SmallIntSet weekdays, SmallIntSet months);
  void SetMonthSet(SmallIntSet days, SmallIntSet months);
  // The count-th (or count-th last) day of every interval-th month: a
  // MonthsRep when forward and count fits the anchor's month (the anchor moves
  // to that day), else a ComplexMonthsRep ByDay. Requires interval > 0.
  void SetMonthDay(int count, int interval, Date anchor, bool backward);
  // The count-th (last) working day: Monday to Friday, or the days of the
  // set's work calendar (SetWorkCalendar). Requires interval > 0.
  void SetMonthWorkDay(int count, int interval, Date anchor, bool backward);
  // The count-th (last) given weekday. Requires interval > 0.
  void SetMonthWeekDay(int count, WeekDay weekday, int interval, Date anchor,
                       bool backward);

  // Every `interval`-th week (1..WeeksRep::kMaxInterval) on the given
  // weekdays, weeks beginning on `week_start` (1 = Sunday .. 7) and counted
  // from the anchor's week.
  void SetWeeksRepeat(int interval, Date anchor, SmallIntSet weekdays, int week_start);
  // In every `interval`-th month from the anchor's on, for each weekday w
  // (index w - 1) the places `forward` (1..5, 0 for every one) and
  // `backward` (1..5 from the month's end). Requires interval > 0.
  void SetMonthWeekDays(int interval, Date anchor, const SmallIntSet forward[7],
                        const SmallIntSet backward[7]);
  // The lowest minor version of calendar format 2 that can hold this set's
  // rule: 1 for the kinds of 2.1, else 0. Normalizes first, so that a rule
  // that a simpler kind can hold asks for nothing new.
  int FormatMinorVersion() const;

  // --- Restrictions: no checks; each clears the normalized flag.
  void SetStart(Date d);
  void SetFinish(Date d);
  // Appends d to the deleted list, occurrence or not, listed or not.
  void DeleteOccurrence(Date d);
  // Takes d off the deleted list (every entry of it).
  void UndeleteOccurrence(Date d);

  // --- A counted end ("ends after n times"): the set keeps the count, not
  // only the finish it implies. The count is of the rule's dates from the
  // start on, deleted ones included (a deleted date still uses up one time).
  // 0 when the set has none.
  int count() const { return count_; }
  // Sets the count (n >= 1) and the finish to the n-th date of the rule from
  // the start on, or to the last date when the rule has fewer. SetStart then
  // moves the finish along; SetFinish, SetDate, Read and every rule setter
  // drop the count, and so does normalization when one date or none is left.
  // When normalization moves the start past deleted first dates, the count
  // goes down by the times they used up. SetCount(0) drops it and keeps the
  // finish.
  void SetCount(int n);
  // Gives the set a count of n without moving its finish: for a reader whose
  // file states both.
  void KeepCount(int n) { count_ = n; }
  // The text a file keeps the count in: the count and the finish it implied
  // when written, "%d %d/%d/%d" (as "12 30/6/1994"). Only meaningful while
  // count() is not 0; normalizes first.
  void WriteCount(CharArray& buffer) const;
  // Takes `text` (as WriteCount writes it) as the count of this set when it
  // still holds: when the finish it names is the set's finish, so that a rule
  // changed by a program that did not know the count loses it. False (and
  // the set unchanged) otherwise.
  bool ReadCount(std::string_view text);

  // Rewrites the set into its canonical form; nothing while the set is
  // normalized. A working-day rule under a work calendar other than Monday
  // to Friday is left as it stands: its dates move with the holidays, and a
  // rewrite would fix them as they are today.
  void Normalize() const;

  // --- The working days that a working-day rule counts: those of `work`,
  // or Monday to Friday when it is null (or the default). The set shares
  // it and keeps it across every rule change and copy; other rules ignore
  // it.
  void SetWorkCalendar(std::shared_ptr<const WorkCalendar> work);
  const std::shared_ptr<const WorkCalendar>& work_calendar() const { return work_; }

  // --- Raw fields, as they are (no normalization).
  const DateSetRep& rep() const { return *rep_; }
  Date start() const { return start_; }
  Date finish() const { return finish_; }
  const DeletedDates& deleted() const { return deleted_; }
  // Asks for the rule's own memory ahead of a search of the dates, which
  // a walk over many sets spread over memory waits for otherwise.
  void Prefetch() const { __builtin_prefetch(rep_.get()); }
  bool normalized() const { return normalized_; }

 private:
  void Install(std::unique_ptr<DateSetRep> rep);
  // Hands the work calendar to the rule, which holds it while it is a
  // working-day rule.
  void AttachWork() const;
  // Whether the rule's dates depend on a work calendar other than the
  // default.
  bool DependsOnWork() const;
  void ResetRestrictions();
  // The finish that count_ implies from start_.
  Date CountedFinish() const;

  // Normalization rewrites these from const queries; the dates the set holds
  // never change by it.
  mutable std::unique_ptr<DateSetRep> rep_;  // never null
  mutable bool normalized_;
  mutable DeletedDates deleted_;
  mutable Date start_;
  mutable Date finish_;
  mutable int count_ = 0;
  std::shared_ptr<const WorkCalendar> work_;
};

// Collects the older date properties of one item record (`Wdays`, `Mdays`,
// `Months`, `EveryYear`, `Years`, `Deleted`) and turns them into
// the item's DateSet when the record ends. Made empty when the record begins.
class OldDateProperties {
 public:
  // Whether `name` is one of the six property names (case-sensitive).
  static bool IsOldDateProperty(const char* name);

  // Reads the value of property `name` (one of the six), the lexer standing
  // just after the property's "[". False when `name` is none of them or the
  // value cannot be read; the lexer then holds the property's message
  // ("error reading weekdays", ...), which the item reader replaces by its own.
  bool ReadProperty(const char* name, Lexer& lexer);

  bool ReadWdays(Lexer& lexer);
  bool ReadMdays(Lexer& lexer);
  bool ReadMonths(Lexer& lexer);
  bool ReadEveryYear(Lexer& lexer);
  bool ReadYears(Lexer& lexer);
  bool ReadDeleted(Lexer& lexer);

  // Some older property occurred.
  bool seen() const { return seen_; }

  // Only when seen: SetWeekSet or SetMonthSet, the Years
  // bounds and the deletions. A Years bound beyond 1900..2400 bounds nothing
  // that can occur and is left at the first or last date (a range wholly
  // outside it leaves no date at all), and a deleted date outside that range
  // is dropped: so the set never holds a date that Read would refuse.
  void Convert(DateSet& set) const;

  // The value of a RepeatCount property (no older property, but likewise
  // applied only once the whole record, its Dates above all, has been read).
  void KeepCountText(std::string_view text) {
    count_text_.assign(text.data(), text.size());
    has_count_ = true;
  }
  const std::string* count_text() const { return has_count_ ? &count_text_ : nullptr; }

 private:
  bool has_count_ = false;
  std::string count_text_;
  bool seen_ = false;
  bool weekday_form_ = false;
  SmallIntSet first_set_;
  SmallIntSet month_set_;
  bool every_year_ = true;
  int first_year_ = 0;
  int last_year_ = 0;
  std::vector<int64_t> deleted_;  // day numbers, unchecked
};

}  // namespace vost

#endif  // VOST_CALENDAR_DATESET_H_
