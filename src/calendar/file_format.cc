// Reading and writing calendar files: the calendar records and the item
// property grammar on top of the lexer, with the date-set text of each item.
#include "calendar/file_format.h"

#include <charconv>
#include <string>

#include "calendar/calendar.h"
#include "calendar/dateset.h"
#include "calendar/item.h"
#include "calendar/lexer.h"
#include "calendar/uid.h"

namespace vost {

// The counted end of an item's dates: "RepeatCount [12 30/6/1994]", after the
// Dates line. A reader that does not know it keeps it as an item option.
const char kCountProperty[] = "RepeatCount";

namespace {

void append(CharArray& out, std::string_view s) {
  out.concat(s.data(), static_cast<int>(s.size()));
}

void append_int(CharArray& out, int value) {
  char buf[16];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
  out.concat(buf, static_cast<int>(r.ptr - buf));
}

// "Name [value]\n" with the value in escaped form.
void append_escaped_line(CharArray& out, std::string_view name,
                         std::string_view value) {
  append(out, name);
  append(out, " [");
  Lexer::write_escaped(out, value);
  append(out, "]\n");
}

// "Name [n]\n".
void append_number_line(CharArray& out, std::string_view name, int value) {
  append(out, name);
  append(out, " [");
  append_int(out, value);
  append(out, "]\n");
}

// "Name [n [bytes]]\n": a counted string, written unchanged.
void append_counted_line(CharArray& out, std::string_view name,
                         std::string_view bytes) {
  append(out, name);
  append(out, " [");
  append_int(out, static_cast<int>(bytes.size()));
  append(out, " [");
  append(out, bytes);
  append(out, "]]\n");
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A counted string body: optional whitespace, the count, optional
// whitespace, "[", exactly that many bytes, "]".
bool read_counted(Lexer& lexer, std::string_view& bytes) {
  int n;
  lexer.skip_space();
  if (!lexer.read_number(n) || n < 0) return false;
  lexer.skip_space();
  return lexer.expect('[') && lexer.read_bytes(n, bytes) && lexer.expect(']');
}

bool is_identifier(std::string_view name) {
  if (name.empty()) return false;
  const auto letter = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !is_digit(c)) return false;
  return true;
}

// Whether `value`, written as an item's "Dates" option, would be taken for
// a date text when the file is read again.
bool reads_as_dates(std::string_view value) {
  CharArray text;
  Lexer::write_escaped(text, value);
  text.append(']');
  Lexer lexer(text.data(), text.size());
  DateSet probe;
  return probe.Read(lexer);
}

bool is_common_property(std::string_view name) {
  static const char* const kNames[] = {
      "Remind", "Owner",  "Uid",   "Contents",  "Text",  "Dates",
      "Wdays",  "Mdays",  "Months", "EveryYear", "Years", "Deleted",
      "Hilite", "Todo",   "Done",
  };
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------ Items

bool Item::read(Lexer& lexer) {
  OldDateProperties old_dates;
  for (;;) {
    char c;
    if (!lexer.skip_space() || !lexer.peek(c)) {
      lexer.fail("incomplete item");
      return false;
    }
    if (c == ']') {
      if (old_dates.seen()) old_dates.Convert(dates_);
      // A count that no longer fits the rule (changed by a program that
      // kept the count as an option it knew nothing of) stays an option.
      const std::string* count = old_dates.count_text();
      if (count != nullptr && !dates_.ReadCount(*count)) store_option(kCountProperty, *count);
      return true;
    }
    std::string_view name;
    if (!lexer.read_id_view(name) || (lexer.skip_space(), !lexer.expect('['))) {
      lexer.fail("error reading item property name");
      return false;
    }
    if (!read_property(name, lexer, old_dates) ||
        (lexer.skip_space(), !lexer.expect(']'))) {
      lexer.fail("error reading item property");
      return false;
    }
  }
}

// `name` is a view of the lexer's data.
bool Item::read_property(std::string_view name, Lexer& lexer,
                         OldDateProperties& old_dates) {
  std::string_view text;
  int n;
  if (is_word(name, "Remind")) {
    lexer.skip_space();
    if (!lexer.read_number(n)) return false;
    remind_ = n;
    return true;
  }
  if (is_word(name, "Owner") || is_word(name, "Contents") || is_word(name, "Hilite")) {
    std::string& field =
        is_word(name, "Owner") ? owner_ : is_word(name, "Contents") ? text_ : hilite_;
    if (!lexer.read_escaped_view(text)) return false;
    // Most items keep the default highlight mode, which the field holds.
    if (field != text) field.assign(text.data(), text.size());
    return true;
  }
  if (is_word(name, "Uid")) {
    lexer.skip_space();
    if (!lexer.read_until_view(']', text)) return false;
    uid_.assign(text.data(), text.size());
    uidPersistent_ = true;
    return true;
  }
  if (is_word(name, "Text")) {
    if (!read_counted(lexer, text)) return false;
    text_.assign(text.data(), text.size());
    return true;
  }
  if (is_word(name, "Dates")) {
    // A date text this program cannot read (from a later version, say) is
    // kept whole as the item option "Dates", which the writer puts after
    // the item's own Dates line; the date set stays as it was.
    const int start = lexer.position();
    if (dates_.Read(lexer)) return true;
    lexer.set_position(start);
    if (!lexer.read_escaped(text)) return false;
    // Dropping the escapes can make a date text of it ("\ " becomes a blank,
    // say), which the next read would take for the item's dates, or fail on.
    // The bytes as they stand in the file cannot: they fail where they
    // failed now, and they read back as themselves.
    if (reads_as_dates(text)) text = lexer.bytes_since(start);
    store_option("Dates", text);
    return true;
  }
  if (name == kCountProperty) {
    if (!lexer.read_escaped(text)) return false;
    old_dates.KeepCountText(text);
    return true;
  }
  if (is_word(name, "Wdays")) return old_dates.ReadWdays(lexer);
  if (is_word(name, "Mdays")) return old_dates.ReadMdays(lexer);
  if (is_word(name, "Months")) return old_dates.ReadMonths(lexer);
  if (is_word(name, "EveryYear")) return old_dates.ReadEveryYear(lexer);
  if (is_word(name, "Years")) return old_dates.ReadYears(lexer);
  if (is_word(name, "Deleted")) return old_dates.ReadDeleted(lexer);
  if (is_word(name, "Todo")) {
    todo_ = true;
    return true;
  }
  if (is_word(name, "Done")) {
    done_ = true;
    return true;
  }
  const std::string option(name);
  if (!lexer.read_escaped_view(text)) return false;
  store_option(option, text);
  return true;
}

bool Notice::read_property(std::string_view name, Lexer& lexer,
                           OldDateProperties& old_dates) {
  if (is_word(name, "Length")) {
    lexer.skip_space();
    return lexer.read_number(length_);
  }
  return Item::read_property(name, lexer, old_dates);
}

bool Appointment::read_property(std::string_view name, Lexer& lexer,
                                OldDateProperties& old_dates) {
  if (is_word(name, "Start") || is_word(name, "Length")) {
    int& field = is_word(name, "Start") ? start_ : length_;
    lexer.skip_space();
    return lexer.read_number(field);
  }
  if (is_word(name, "Alarms")) {
    if (!alarms_) alarms_.reset(new IntArray);
    alarms_->clear();
    for (;;) {
      char c;
      lexer.skip_space();
      if (!lexer.peek(c)) return false;
      if (!is_digit(c)) return true;
      int minutes;
      if (!lexer.read_number(minutes)) return false;
      alarms_->append(minutes);
    }
  }
  return Item::read_property(name, lexer, old_dates);
}

void Item::write(CharArray& out, int major, int /*minor*/) {
  append(out, "Uid [");
  append(out, uid_);
  append(out, "]\n");
  uidPersistent_ = true;
  if (!owner_.empty()) append_escaped_line(out, "Owner", owner_);
  if (major == 1) {
    append_counted_line(out, "Text", text_);
  } else {
    append_escaped_line(out, "Contents", text_);
  }
  append_number_line(out, "Remind", remind_);
  append_escaped_line(out, "Hilite", hilite_);
  if (todo_) append(out, "Todo []\n");
  if (done_) append(out, "Done []\n");
  append(out, "Dates [");
  dates_.Write(out);
  append(out, "]\n");
  if (dates_.count() > 0) {
    append(out, kCountProperty);
    append(out, " [");
    dates_.WriteCount(out);
    append(out, "]\n");
  }
  if (options_) options_->write(out);
}

void Notice::write(CharArray& out, int major, int minor) {
  append_number_line(out, "Length", length_);
  Item::write(out, major, minor);
}

void Appointment::write(CharArray& out, int major, int minor) {
  append_number_line(out, "Start", start_);
  append_number_line(out, "Length", length_);
  if (alarms_) {
    append(out, "Alarms [");
    for (int i = 0; i < alarms_->size(); i++) {
      out.append(' ');
      append_int(out, (*alarms_)[i]);
    }
    append(out, "]\n");
  }
  Item::write(out, major, minor);
}

// --------------------------------------------------------------- Calendars

bool Calendar::read(Lexer& lexer) {
  clear();
  if (lexer.status() == Lexer::kFailed) {
    // Only a file that does not exist reads as an empty calendar. One that
    // exists but cannot be read fails with the lexer's message, so that the
    // next save cannot replace its contents with nothing.
    return lexer.file_missing();
  }
  if (!lexer.skip_space() || !lexer.expect_text("Calendar") ||
      !lexer.skip_space()) {
    lexer.fail("file does not contain calendar");
    return false;
  }
  int major, minor;
  std::string_view rest;
  if (!lexer.expect('[') || !lexer.expect('v') || !lexer.read_number(major) ||
      major < 0 || major > 2 || !lexer.expect('.') ||
      !lexer.read_number(minor) || minor < 0 || !lexer.read_until(']', rest) ||
      !lexer.expect(']')) {
    lexer.fail("illegal version");
    return false;
  }
  major_ = major;
  minor_ = minor;

  for (;;) {
    lexer.skip_space();
    if (lexer.status() == Lexer::kAtEnd) return true;
    if (lexer.status() == Lexer::kFailed) return false;
    std::string_view keyword;
    if (!lexer.read_id_view(keyword) || (lexer.skip_space(), !lexer.expect('['))) {
      lexer.fail("error reading item header");
      return false;
    }
    std::string_view text;
    if (is_word(keyword, "Appt") || is_word(keyword, "Note")) {
      std::unique_ptr<Item> item;
      // Every item read draws a uid, which its Uid property then replaces:
      // the uid itself is only made for a record without one.
      const unsigned uid_number = take_uid_number();
      if (is_word(keyword, "Appt")) {
        item.reset(new Appointment(Item::Unnamed()));
      } else {
        item.reset(new Notice(Item::Unnamed()));
      }
      if (!item->read(lexer)) return false;
      if (!item->uidPersistent_) item->uid_ = uid_from(uid_number);
      add_item(std::move(item));
    } else if (is_word(keyword, "IncludeCalendar")) {
      if (!lexer.read_escaped(text)) {
        lexer.fail("error reading included file name");
        return false;
      }
      add_include(text);
    } else if (is_word(keyword, "Include")) {
      if (!read_counted(lexer, text)) {
        lexer.fail("error reading included file name");
        return false;
      }
      add_include(text);
    } else if (is_word(keyword, "Hide")) {
      lexer.skip_space();
      if (!lexer.read_until_view(']', text)) {
        lexer.fail("error reading hidden item uid");
        return false;
      }
      hide(text);
    } else {
      const std::string name(keyword);
      if (!lexer.read_escaped(text)) {
        lexer.fail("error reading calendar property");
        return false;
      }
      set_option(name, text);
    }
    lexer.skip_space();
    if (!lexer.expect(']')) {
      lexer.fail("incomplete item");
      return false;
    }
  }
}

// A calendar read as version 1 is written as version 1 with its own minor
// version; every other one as version 2.0, or as 2.1 when an item's dates
// need a rule that only 2.1 holds (a reader of 2.0 keeps that rule's text as
// the item's "Dates" option but cannot use it).
void Calendar::write(CharArray& out) {
  if (holes_ != 0) close_up();
  const bool v1 = major_ == 1;
  int minor = 0;
  if (v1) {
    minor = minor_;
  } else {
    for (const std::unique_ptr<Item>& item : items_)
      if (item->dates().FormatMinorVersion() > minor) minor = item->dates().FormatMinorVersion();
  }
  append(out, "Calendar [v");
  append_int(out, v1 ? 1 : 2);
  out.append('.');
  append_int(out, minor);
  append(out, "]\n");
  options_->write(out);
  for (const std::string& name : includes_) {
    if (v1) {
      append_counted_line(out, "Include", name);
    } else {
      append_escaped_line(out, "IncludeCalendar", name);
    }
  }
  for (const std::unique_ptr<Item>& item : items_) {
    append(out, item->as_notice() ? "Note [\n" : "Appt [\n");
    item->write(out, major_, minor_);
    append(out, "]\n");
  }
  hidden_.for_each([&](const std::string& uid) {
    append(out, "Hide [");
    append(out, uid);
    append(out, "]\n");
  });
}

// ------------------------------------------------------ Writable contents

bool is_writable_calendar_option_name(std::string_view name) {
  return is_identifier(name) && name != "Appt" && name != "Note" &&
         name != "IncludeCalendar" && name != "Include" && name != "Hide";
}

bool is_writable_item_option_name(const Item& item, std::string_view name) {
  const std::string* value = item.fetch_option(name);
  return is_writable_item_option(item, name, value != nullptr ? *value : std::string_view());
}

bool is_writable_item_option(const Item& item, std::string_view name, std::string_view value) {
  if (!is_identifier(name)) return false;
  // Kept as an option only while the item has no count of its own, and
  // only a value that is no count of its dates.
  if (name == kCountProperty) {
    if (item.dates().count() != 0) return false;
    DateSet probe = item.dates();
    return !probe.ReadCount(value);
  }
  if (name == "Dates") return !reads_as_dates(value);
  if (is_common_property(name)) return false;
  if (item.as_appointment())
    return name != "Start" && name != "Length" && name != "Alarms";
  return name != "Length";
}

bool is_writable_uid(std::string_view uid) {
  if (uid.find(']') != std::string_view::npos) return false;
  if (uid.empty()) return true;
  const char c = uid[0];
  return !(c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r');
}

namespace {

// The first option of `item` that cannot be written, or null.
const std::string* unwritable_option(const Item& item) {
  const std::string* found = nullptr;
  if (item.options() == nullptr) return nullptr;
  item.options()->for_each([&](const std::string& name, const std::string& value) {
    if (found == nullptr && !is_writable_item_option(item, name, value)) found = &name;
  });
  return found;
}

// `s` cut to at most `max` bytes, not inside a UTF-8 sequence.
std::string cut(const std::string& s, size_t max) {
  if (s.size() <= max) return s;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) n--;
  return s.substr(0, n) + "...";
}

}  // namespace

std::string item_label(const Item& item) {
  return "the item \"" + cut(item.text().substr(0, item.text().find('\n')), 60) + "\" (uid " +
         item.uid() + ")";
}

bool is_storable_item_option(const Item& item, std::string_view name, std::string_view value) {
  return name != "Dates" && name != kCountProperty && is_writable_item_option(item, name, value);
}

const char* unwritable_item_reason(const Item& item) {
  if (!is_writable_uid(item.uid())) return "item uid cannot be written";
  if (unwritable_option(item) != nullptr) return "item option name cannot be written";
  return nullptr;
}

std::string unwritable_reason(const Calendar& calendar) {
  std::string reason;
  calendar.options().for_each([&](const std::string& name, const std::string&) {
    if (!is_writable_calendar_option_name(name))
      reason = "calendar option name cannot be written";
  });
  if (!reason.empty()) return reason;
  for (int i = 0; i < calendar.item_count(); i++) {
    const Item& item = *calendar.item_at(i);
    const char* why = unwritable_item_reason(item);
    if (why == nullptr) continue;
    reason = why;
    reason += ": ";
    if (const std::string* option = unwritable_option(item))
      reason += "option \"" + *option + "\" of ";
    return reason + item_label(item);
  }
  calendar.hidden().for_each([&](const std::string& uid) {
    if (!is_writable_uid(uid)) reason = "hidden uid cannot be written";
  });
  return reason;
}

}  // namespace vost
