// A Calendar is the in-memory content of one calendar file: its items, the
// names of the files it includes, the uids of items its user has hidden, its
// options, and the format version it was read in.
#ifndef VOST_CALENDAR_CALENDAR_H_
#define VOST_CALENDAR_CALENDAR_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/arrays.h"
#include "calendar/item.h"
#include "calendar/item_index.h"
#include "calendar/options.h"
#include "calendar/uid.h"

namespace vost {

class Lexer;

class Calendar {
 public:
  // Empty, version 2.0, writable. The first calendar of the process fills
  // the built-in defaults.
  Calendar();
  Calendar(const Calendar&) = delete;
  Calendar& operator=(const Calendar&) = delete;
  ~Calendar();

  // Drops every item, include name, hidden uid and option, and makes the
  // calendar writable; the version stays.
  void clear();

  // Appends `item`; the calendar owns it from now on.
  void add_item(std::unique_ptr<Item> item);
  // Takes the entry that is `item` (by identity) out of the list and hands
  // it back; null when the item is not in the list. The items after it
  // move up one place. O(1): the place is looked up, and the list closes
  // up at the next item_count or item_at, once for any number of removals.
  std::unique_ptr<Item> remove_item(const Item* item);
  // Puts `replacement` where the entry that is `item` stands and hands
  // `item` back; null (and `replacement` dropped) when it is not in the list.
  std::unique_ptr<Item> replace_item(const Item* item, std::unique_ptr<Item> replacement);
  int item_count() const {
    if (holes_ != 0) close_up();
    return static_cast<int>(items_.size());
  }
  // 0 <= i < item_count().
  Item* item_at(int i) const;
  // The items ordered by the bounds of their occurrences. Whoever changes
  // an item of the calendar in place (its dates, todo or done flag, early
  // warning) tells the index first with `index().touch(item)`; changes of
  // the item list reach it by themselves.
  ItemIndex& index() const { return index_; }

  void add_include(std::string_view name);
  // Removes the first entry equal to `name` byte for byte, if any.
  void remove_include(std::string_view name);
  int include_count() const { return static_cast<int>(includes_.size()); }
  // 0 <= i < include_count().
  const std::string& include_at(int i) const;

  bool is_hidden(std::string_view uid) const { return hidden_.contains(uid); }
  void hide(std::string_view uid) { hidden_.insert(uid); }
  // Takes `uid` off the hidden list; false when it was not on it.
  bool unhide(std::string_view uid) {
    if (!hidden_.contains(uid)) return false;
    hidden_.remove(uid);
    return true;
  }
  // Forgets every hidden uid that `keep` does not hold.
  void restrict_hidden(const UidSet& keep);
  const UidSet& hidden() const { return hidden_; }

  // The calendar's own value of `name`, else the built-in default, else
  // null. The pointer stays valid until the options next change.
  const std::string* option(std::string_view name) const;
  void set_option(std::string_view name, std::string_view value) {
    options_->store(name, value);
  }
  // Removes the calendar's own value; a default stays visible.
  void remove_option(std::string_view name) { options_->remove(name); }
  const OptionMap& options() const { return *options_; }

  // Set by the storage layer; the calendar itself never looks at it.
  bool read_only() const { return readOnly_; }
  void set_read_only(bool read_only) { readOnly_ = read_only; }

  int major_version() const { return major_; }
  int minor_version() const { return minor_; }
  void set_version(int major, int minor) {
    major_ = major;
    minor_ = minor;
  }

  // The calendar file text (file_format.cc). `read` clears the calendar
  // first and answers false with the reason in Lexer::last_message(); the
  // caller then discards the calendar. `write` appends the whole text and
  // marks every item's uid persistent.
  bool read(Lexer& lexer);
  void write(CharArray& out);

 private:
  // Drops the null entries that removals left, keeping the order.
  void close_up() const;

  // Removed items leave null entries until close_up; each item's place_
  // is its index in items_.
  mutable std::vector<std::unique_ptr<Item>> items_;
  mutable size_t holes_ = 0;
  mutable ItemIndex index_;
  std::vector<std::string> includes_;
  bool readOnly_;
  UidSet hidden_;
  std::unique_ptr<OptionMap> options_;
  int major_;
  int minor_;
};

}  // namespace vost

#endif  // VOST_CALENDAR_CALENDAR_H_
