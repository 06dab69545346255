// An Item is one entry of a calendar: a Notice (for whole days) or an
// Appointment (at a time of day, with a length and alarms). Both carry text,
// an owner, a unique id, an early warning, a highlight mode, todo and done
// flags, free-form options and the DateSet of the days they occur on.
#ifndef VOST_CALENDAR_ITEM_H_
#define VOST_CALENDAR_ITEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "calendar/arrays.h"
#include "calendar/dateset.h"
#include "calendar/options.h"

namespace vost {

class Appointment;
class Lexer;
class Notice;
class OldDateProperties;

class Item {
 public:
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  virtual ~Item();

  // Picks the constructors of an item about to be read from a file.
  struct Unnamed {};

  // The file grammar of an item record (read, read_property, write) lives
  // with the calendar file format, in file_format.cc.

  // Reads the properties of an item record, the lexer standing just after
  // the record's "["; on success it stands on the closing "]". On failure
  // the lexer holds the message and the item is to be discarded.
  virtual bool read(Lexer& lexer);
  // Reads the value of the property `name`, the lexer standing just after
  // the property's "["; older date properties go to `old_dates`.
  virtual bool read_property(std::string_view name, Lexer& lexer,
                             OldDateProperties& old_dates);
  // Appends the item's property lines for a file of version major.minor.
  // Marks the uid persistent.
  virtual void write(CharArray& out, int major, int minor);
  // A new item of the same kind and contents, with a uid of its own.
  virtual std::unique_ptr<Item> clone() const = 0;
  // The item as the other kind, a notice for an appointment and the other
  // way round: the same uid, text, owner, flags, dates, early warning,
  // highlight mode and options; the new kind's own fields at their defaults
  // (an appointment's start, length and alarms, a notice's length).
  std::unique_ptr<Item> converted() const;
  // Gives the item every field of `source`, an item of the same kind:
  // text, owner, flags, dates, early warning, highlight mode and options,
  // an appointment's start, length and alarms, a notice's length. The item
  // keeps its identity: its uid (and whether that is in a file), its client
  // and its place in its calendar. False, with nothing changed, when
  // `source` is of the other kind: assigned() makes that item.
  bool assign(const Item& source);
  // An item of `source`'s kind and contents with this item's uid, to put in
  // this item's place when the two kinds differ.
  std::unique_ptr<Item> assigned(const Item& source) const;
  virtual Notice* as_notice() { return nullptr; }
  virtual Appointment* as_appointment() { return nullptr; }
  const Notice* as_notice() const {
    return const_cast<Item*>(this)->as_notice();
  }
  const Appointment* as_appointment() const {
    return const_cast<Item*>(this)->as_appointment();
  }

  const std::string& text() const { return text_; }
  void set_text(std::string_view text) { text_.assign(text.data(), text.size()); }

  const std::string& owner() const { return owner_; }
  void set_owner(std::string_view owner) {
    owner_.assign(owner.data(), owner.size());
  }
  // Makes the current user the owner.
  void own();
  // Whether the owner is the current user, byte for byte (an empty owner
  // is owned only by a user whose name is empty).
  bool owned() const;

  const std::string& uid() const { return uid_; }
  // Set once the uid has been read from or written to a calendar file.
  bool uid_persistent() const { return uidPersistent_; }

  int remind() const { return remind_; }
  void set_remind(int days) { remind_ = days; }

  const std::string& hilite() const { return hilite_; }
  void set_hilite(std::string_view mode) {
    hilite_.assign(mode.data(), mode.size());
  }

  bool todo() const { return todo_; }
  // Clearing todo clears done (and the day of completion) too.
  void set_todo(bool todo) {
    todo_ = todo;
    if (!todo) set_done(false);
  }
  bool done() const { return done_; }
  // Only a todo item can be done: on any other item done stays false.
  // A todo no longer done forgets its day of completion.
  void set_done(bool done) {
    done_ = todo_ && done;
    if (!done_) clear_completed();
  }

  // The day a done todo was ticked done, kept among the options
  // ("Completed", as "2026-12-22") for the same reason as the location: a
  // file without it reads and writes as before. The todo rule shows a todo
  // ticked done today where it showed while open, until the day changes
  // (calendar/occurrence.h). False when no day, or no readable one, is kept.
  static constexpr const char* kCompletedOption = "Completed";
  bool completed_on(Date& day) const;
  // Keeps `day` as the day of completion.
  void set_completed(Date day);
  void clear_completed() { remove_option(kCompletedOption); }

  DateSet& dates() { return dates_; }
  const DateSet& dates() const { return dates_; }

  // The item's own options; null until the first store.
  const OptionMap* options() const { return options_.get(); }
  const std::string* fetch_option(std::string_view name) const {
    return options_ ? options_->fetch(name) : nullptr;
  }
  void store_option(std::string_view name, std::string_view value);
  void remove_option(std::string_view name) {
    if (options_) options_->remove(name);
  }

  // Where the item takes place and free notes beside its text. Both live
  // among the item's options ("Location", "Notes"), so that a file holding
  // them reads and writes the same in a program that knows nothing of them,
  // and an item without them is written as before. Empty when absent;
  // setting the empty text removes the option.
  // How many consecutive days each occurrence covers, from its own date on:
  // for a notice its days (kept as the option "Days", 1 when it has none or
  // the option holds no number from 1 to kMaxSpanDays), for an appointment
  // the days from its start to its end (22:00 for three hours covers two).
  // Days after the last date are covered by none.
  static constexpr const char* kDaysOption = "Days";
  static constexpr int kMaxSpanDays = 182987;  // every day from 1900 to 2400
  // The longest appointment the script methods make: 366 days.
  static constexpr int kMaxLength = 366 * 1440;
  int span_days() const;
  // A notice's days, 1 to kMaxSpanDays; 1 removes the option.
  void set_notice_days(int days);

  static constexpr const char* kLocationOption = "Location";
  static constexpr const char* kNotesOption = "Notes";
  std::string location() const { return option_text(kLocationOption); }
  void set_location(std::string_view text) { set_option_text(kLocationOption, text); }
  std::string notes() const { return option_text(kNotesOption); }
  void set_notes(std::string_view text) { set_option_text(kNotesOption, text); }

  // Whatever stands for the item outside the engine (its script object),
  // set and cleared by that; the engine never looks at it, and a clone
  // starts without one.
  void* client() const { return client_; }
  void set_client(void* client) { client_ = client; }

  // The IANA time zone ("Europe/Berlin") an appointment's start and rule
  // are wall-clock times in; empty for a floating appointment, whose times
  // are those of whatever zone the user is in. It lives among the options
  // ("Timezone") for the same reason as the location. Only appointments
  // are placed by it (calendar/zoned.h); the engine keeps any text here.
  static constexpr const char* kTimezoneOption = "Timezone";
  std::string timezone() const { return option_text(kTimezoneOption); }
  void set_timezone(std::string_view name) { set_option_text(kTimezoneOption, name); }

 protected:
  std::string option_text(std::string_view name) const {
    const std::string* value = fetch_option(name);
    return value ? *value : std::string();
  }
  void set_option_text(std::string_view name, std::string_view text) {
    if (text.empty()) {
      remove_option(name);
    } else {
      store_option(name, text);
    }
  }

  // Every field at its default, with a fresh uid.
  Item();
  // As Item(), but without a uid yet: for an item about to be read from a
  // file, which mostly names its own (the calendar reader gives it the uid
  // it drew for it when the record has none).
  explicit Item(Unnamed);
  // Copies the common fields into `clone`, which keeps its own uid.
  void copy_into(Item& clone) const;

 private:
  // What a query reads of every item it visits comes first, so that it
  // lies in as few cache lines as it can.
  std::string text_;
  void* client_ = nullptr;
  int remind_;
  bool todo_;
  bool done_;
  bool uidPersistent_;
  std::unique_ptr<OptionMap> options_;
  DateSet dates_;
  std::string uid_;
  std::string owner_;
  std::string hilite_;

  // The item's index in the item list of the Calendar that owns it, kept by
  // that calendar so that removing an item needs no search.
  friend class Calendar;
  size_t place_ = 0;
};

class Notice : public Item {
 public:
  Notice() : length_(30) {}
  // Without a uid yet (see Item(Unnamed)).
  explicit Notice(Unnamed unnamed) : Item(unnamed), length_(30) {}

  bool read_property(std::string_view name, Lexer& lexer,
                     OldDateProperties& old_dates) override;
  void write(CharArray& out, int major, int minor) override;
  std::unique_ptr<Item> clone() const override;
  Notice* as_notice() override { return this; }

  // Display length; stored and written, never interpreted here.
  int length() const { return length_; }
  void set_length(int length) { length_ = length; }

 private:
  int length_;
};

class Appointment : public Item {
 public:
  Appointment() : start_(30), length_(30) {}
  // Without a uid yet (see Item(Unnamed)).
  explicit Appointment(Unnamed unnamed) : Item(unnamed), start_(30), length_(30) {}

  bool read_property(std::string_view name, Lexer& lexer,
                     OldDateProperties& old_dates) override;
  void write(CharArray& out, int major, int minor) override;
  std::unique_ptr<Item> clone() const override;
  Appointment* as_appointment() override { return this; }

  // Minutes after midnight.
  int start() const { return start_; }
  void set_start(int minutes) { start_ = minutes; }
  // Minutes.
  int length() const { return length_; }
  void set_length(int minutes) { length_ = minutes; }

  // Minutes before the start at which alarms go off; null when the item has
  // no list of its own, which differs from an empty list (only a list is
  // written to the file).
  const IntArray* alarms() const { return alarms_.get(); }
  // Gives the item a list (if it has none) holding `n` values in order.
  void set_alarms(const int* values, int n);
  // Gives the item a copy of `other`'s list, or no list when it has none.
  void copy_alarms(const Appointment& other) {
    alarms_.reset(other.alarms_ ? new IntArray(*other.alarms_) : nullptr);
  }

 private:
  int start_;
  int length_;
  std::unique_ptr<IntArray> alarms_;
};

}  // namespace vost

#endif  // VOST_CALENDAR_ITEM_H_
