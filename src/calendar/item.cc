/*
 * Builds, copies and converts calendar items, and keeps some of their data as text options.
 * Cloning, converting and assigning share copy_into, which carries the common fields but leaves
 * out the uid. Each caller then settles the uid and the fields of the item's own kind. The day of
 * completion and a notice's days are parsed from their option text on each read, and text that
 * doesn't parse counts as absent.
 */
#include "calendar/item.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "calendar/uid.h"

namespace vost {

Item::Item()
    : remind_(1),
      todo_(false),
      done_(false),
      uidPersistent_(false),
      uid_(new_uid()),
      hilite_("always") {}

Item::Item(Unnamed)
    : remind_(1), todo_(false), done_(false), uidPersistent_(false), hilite_("always") {}

Item::~Item() = default;

void Item::own() { owner_ = current_user(); }

bool Item::owned() const { return owner_ == current_user(); }

void Item::store_option(std::string_view name, std::string_view value) {
  if (!options_) options_.reset(new OptionMap);
  options_->store(name, value);
}

// "YYYY-MM-DD" exactly; anything else (a hand-edited or foreign value) is
// no day of completion.
bool Item::completed_on(Date& day) const {
  const std::string* text = fetch_option(kCompletedOption);
  // The size test comes before the two index reads, so a shorter text is never read past its end.
  if (text == nullptr || text->size() != 10 || (*text)[4] != '-' || (*text)[7] != '-')
    return false;
  int parts[3] = {0, 0, 0};
  const size_t begin[3] = {0, 5, 8};
  const size_t width[3] = {4, 2, 2};
  for (int k = 0; k < 3; k++) {
    for (size_t i = begin[k]; i < begin[k] + width[k]; i++) {
      const char c = (*text)[i];
      if (c < '0' || c > '9') return false;
      parts[k] = parts[k] * 10 + (c - '0');
    }
  }
  // The month's range is checked before Month is asked for its size in that year, so "2023-02-29"
  // fails on the day. `day` is written only after every check has passed.
  if (parts[0] < kFirstYear || parts[0] > kLastYear || parts[1] < 1 || parts[1] > 12 ||
      parts[2] < 1 || parts[2] > Month(parts[1]).Size(parts[0]))
    return false;
  day = Date(parts[2], Month(parts[1]), parts[0]);
  return true;
}

void Item::set_completed(Date day) {
  int mday, year;
  WeekDay wday(1);
  Month month(1);
  day.BreakDown(mday, wday, month, year);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month.Index(), mday);
  store_option(kCompletedOption, buf);
}

// The clone keeps the uid it drew when it was made. todo and done are
// copied as they stand, so a done flag without todo (possible in a
// hand-edited file) survives too.
void Item::copy_into(Item& clone) const {
  clone.text_ = text_;
  clone.hilite_ = hilite_;
  clone.owner_ = owner_;
  clone.todo_ = todo_;
  clone.done_ = done_;
  clone.dates_ = dates_;
  clone.remind_ = remind_;
  // Dropped even when the source has no options, or the clone would keep its old ones.
  clone.options_.reset();
  if (options_) {
    clone.options_.reset(new OptionMap);
    options_->for_each([&](const std::string& name, const std::string& value) {
      clone.options_->store(name, value);
    });
  }
}

int Item::span_days() const {
  if (const Appointment* appt = as_appointment()) {
    const int64_t end = static_cast<int64_t>(appt->start()) + appt->length();
    // The end minute is exclusive: 22:00 for three hours gives 1320 + 180 = 1500, and 1499 / 1440
    // + 1 = 2 days, while an end of exactly 1440 stays at one day.
    if (appt->length() < 1 || end <= 1440) return 1;
    return static_cast<int>(std::min<int64_t>(kMaxSpanDays, (end - 1) / 1440 + 1));
  }
  const std::string* text = fetch_option(kDaysOption);
  // Six digits are enough for kMaxSpanDays and cannot overflow the int below.
  if (text == nullptr || text->empty() || text->size() > 6) return 1;
  int days = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return 1;
    days = days * 10 + (c - '0');
  }
  return days >= 1 && days <= kMaxSpanDays ? days : 1;
}

void Item::set_notice_days(int days) {
  if (days <= 1) {
    remove_option(kDaysOption);
  } else {
    store_option(kDaysOption, std::to_string(days));
  }
}

std::unique_ptr<Item> Item::converted() const {
  std::unique_ptr<Item> other;
  if (as_notice() != nullptr) {
    other.reset(new Appointment);
  } else {
    other.reset(new Notice);
  }
  // A "Days" option comes along too, but span_days ignores it on an appointment.
  copy_into(*other);
  other->uid_ = uid_;
  other->uidPersistent_ = uidPersistent_;
  return other;
}

bool Item::assign(const Item& source) {
  Appointment* appt = as_appointment();
  const Appointment* from = source.as_appointment();
  if ((appt != nullptr) != (from != nullptr)) return false;
  // Must precede copy_into, which on the item itself would drop the options before copying them.
  if (&source == this) return true;
  source.copy_into(*this);
  if (appt != nullptr) {
    appt->set_start(from->start());
    appt->set_length(from->length());
    appt->copy_alarms(*from);
  } else {
    as_notice()->set_length(source.as_notice()->length());
  }
  return true;
}

std::unique_ptr<Item> Item::assigned(const Item& source) const {
  std::unique_ptr<Item> copy = source.clone();
  // Replaces the uid that the clone drew for itself.
  copy->uid_ = uid_;
  copy->uidPersistent_ = uidPersistent_;
  return copy;
}

std::unique_ptr<Item> Notice::clone() const {
  std::unique_ptr<Notice> copy(new Notice);
  copy_into(*copy);
  copy->length_ = length_;
  return copy;
}

std::unique_ptr<Item> Appointment::clone() const {
  std::unique_ptr<Appointment> copy(new Appointment);
  copy_into(*copy);
  copy->start_ = start_;
  copy->length_ = length_;
  copy->copy_alarms(*this);
  return copy;
}

void Appointment::set_alarms(const int* values, int n) {
  if (!alarms_) alarms_.reset(new IntArray);
  // Emptied first because concat appends. With `n` 0 the item ends up with an empty list, not a
  // null one.
  alarms_->clear();
  alarms_->concat(values, n);
}

}  // namespace vost
