// Merging local edits into server texts, and the item records that show
// what changed.
#include "sync/merge.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "calendar/calendar.h"
#include "calendar/lexer.h"
#include "calendar/series.h"
#include "ical/ical_export.h"
#include "ical/ical_import.h"
#include "ical/ical_util.h"
#include "time/date.h"

namespace vost {
namespace sync {

namespace {

std::string as_text(icalproperty* p) {
  char* t = icalproperty_as_ical_string_r(p);
  std::string out = t != nullptr ? t : "";
  std::free(t);
  return out;
}

std::string as_text(icalcomponent* c) {
  char* t = icalcomponent_as_ical_string_r(c);
  std::string out = t != nullptr ? t : "";
  std::free(t);
  return out;
}

bool is_entry(icalcomponent* c) {
  const icalcomponent_kind k = icalcomponent_isa(c);
  return (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT) &&
         icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) == nullptr;
}

std::vector<icalcomponent*> children(icalcomponent* c, icalcomponent_kind kind) {
  std::vector<icalcomponent*> out;
  for (icalcomponent* k = icalcomponent_get_first_component(c, kind); k != nullptr;
       k = icalcomponent_get_next_component(c, kind))
    out.push_back(k);
  return out;
}

std::vector<icalproperty*> properties(icalcomponent* c) {
  std::vector<icalproperty*> out;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p != nullptr;
       p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
    out.push_back(p);
  return out;
}

// The name a property is compared under: the end-of-entry properties as
// one, since an entry holds only one of them.
std::string group_of(icalproperty* p) {
  const char* n = icalproperty_get_property_name(p);
  const std::string name = n != nullptr ? n : "";
  if (name == "DTEND" || name == "DURATION" || name == "DUE") return "END";
  return name;
}

// The properties of `c` by group, each group's texts sorted.
std::map<std::string, std::vector<std::string>> property_groups(icalcomponent* c) {
  std::map<std::string, std::vector<std::string>> out;
  for (icalproperty* p : properties(c)) out[group_of(p)].push_back(as_text(p));
  for (auto& g : out) std::sort(g.second.begin(), g.second.end());
  return out;
}

std::vector<std::string> alarm_texts(icalcomponent* c) {
  std::vector<std::string> out;
  for (icalcomponent* a : children(c, ICAL_VALARM_COMPONENT)) out.push_back(as_text(a));
  std::sort(out.begin(), out.end());
  return out;
}

bool is_display_alarm(icalcomponent* a) {
  icalproperty* action = icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY);
  return action == nullptr || icalproperty_get_action(action) == ICAL_ACTION_DISPLAY;
}

icaltimetype fixed_stamp() {
  return icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone());
}

// Makes the edit that turned `old_gen` into `new_gen` (our components of
// an item before and after) to `target`, the server's component: every
// property group written differently is replaced (the end with a new
// start), and the display alarms when they changed. Notes in
// `timing_changed` and `completed_copied` what was copied.
void copy_changes(icalcomponent* target, icalcomponent* old_gen, icalcomponent* new_gen,
                  bool& timing_changed, bool& completed_copied) {
  const auto old_groups = property_groups(old_gen);
  const auto new_groups = property_groups(new_gen);
  std::set<std::string> names;
  for (const auto& g : old_groups) names.insert(g.first);
  for (const auto& g : new_groups) names.insert(g.first);
  static const std::set<std::string> kNeverCopied = {"UID", "DTSTAMP", "X-LIC-ERROR",
                                                     "LAST-MODIFIED", "SEQUENCE", "CREATED"};
  static const std::set<std::string> kTiming = {"DTSTART", "END", "RRULE", "RDATE", "EXDATE"};
  for (const std::string& name : names) {
    if (kNeverCopied.count(name) != 0) continue;
    const std::vector<std::string> empty;
    const auto same = [&](const std::string& group) {
      const auto a = old_groups.find(group);
      const auto b = new_groups.find(group);
      return (a == old_groups.end() ? empty : a->second) ==
             (b == new_groups.end() ? empty : b->second);
    };
    // The end goes with a new start even where its own text is the same (a
    // DURATION here, a DTEND on the server): the length is what stays.
    if (same(name) && !(name == "END" && !same("DTSTART"))) continue;
    timing_changed |= kTiming.count(name) != 0;
    completed_copied |= name == "COMPLETED";
    for (icalproperty* p : properties(target)) {
      if (group_of(p) != name) continue;
      icalcomponent_remove_property(target, p);
      icalproperty_free(p);
    }
    for (icalproperty* p : properties(new_gen))
      if (group_of(p) == name) icalcomponent_add_property(target, icalproperty_new_clone(p));
  }
  if (alarm_texts(old_gen) != alarm_texts(new_gen)) {
    for (icalcomponent* a : children(target, ICAL_VALARM_COMPONENT)) {
      if (!is_display_alarm(a)) continue;
      icalcomponent_remove_component(target, a);
      icalcomponent_free(a);
    }
    for (icalcomponent* a : children(new_gen, ICAL_VALARM_COMPONENT))
      icalcomponent_add_component(target, icalcomponent_new_clone(a));
  }
}

}  // namespace

std::string entry_uid(const std::string& text) {
  ical_setup();
  IcalComponent root(icalparser_parse_string(text.c_str()));
  if (root == nullptr) return "";
  std::vector<icalcomponent*> cals;
  if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT)
    cals.push_back(root.get());
  else
    cals = children(root.get(), ICAL_VCALENDAR_COMPONENT);
  std::string any;
  for (icalcomponent* cal : cals) {
    for (icalcomponent* c : children(cal, ICAL_ANY_COMPONENT)) {
      const icalcomponent_kind k = icalcomponent_isa(c);
      if (k != ICAL_VEVENT_COMPONENT && k != ICAL_VTODO_COMPONENT) continue;
      const char* uid = icalcomponent_get_uid(c);
      if (uid == nullptr) continue;
      if (is_entry(c)) return uid;
      if (any.empty()) any = uid;
    }
  }
  return any;
}

bool merge_edit(const std::string& server, const Item& before, const Item& after,
                std::string& out, std::string& error, const OccurrenceEdits* occurrences) {
  const OccurrenceEdits none;
  const OccurrenceEdits& edits = occurrences != nullptr ? *occurrences : none;
  ical_setup();
  IcalComponent root(icalparser_parse_string(server.c_str()));
  if (root == nullptr || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT) {
    error = "the server's text of the entry cannot be read";
    return false;
  }
  icalcomponent* master = nullptr;
  for (icalcomponent* c : children(root.get(), ICAL_ANY_COMPONENT))
    if (master == nullptr && is_entry(c)) master = c;
  if (master == nullptr) {
    error = "the server's text of the entry holds no event or task";
    return false;
  }
  // The changed occurrences beside the entry that take the place of a day
  // of its series. Here that day is a deleted day of the series; on the
  // server it must stay a day of the rule, never an EXDATE, or other
  // programs hide the changed occurrence with it.
  struct Changed {
    icalcomponent* component;
    Date day;
  };
  std::vector<Changed> changed;
  const char* master_uid = icalcomponent_get_uid(master);
  for (icalcomponent* c : children(root.get(), ICAL_ANY_COMPONENT)) {
    const icalcomponent_kind k = icalcomponent_isa(c);
    if ((k != ICAL_VEVENT_COMPONENT && k != ICAL_VTODO_COMPONENT) || c == master) continue;
    icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    const char* uid = icalcomponent_get_uid(c);
    if (rid == nullptr || uid == nullptr || master_uid == nullptr ||
        std::string(uid) != master_uid)
      continue;
    // One that changes the later days too split the series here: left as
    // it is.
    icalparameter* range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
    if (range != nullptr && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) continue;
    Date day;
    int minute = -1;
    if (!occurrence_in_series(master, c, day, minute)) continue;
    DateSet probe = before.dates();
    probe.UndeleteOccurrence(day);
    const Appointment* appt = before.as_appointment();
    if (!probe.Contains(day) || (appt != nullptr && minute >= 0 && minute != appt->start()))
      continue;
    changed.push_back({c, day});
  }
  const auto is_dropped = [&](Date d) {
    return std::find(edits.dropped.begin(), edits.dropped.end(), d) != edits.dropped.end();
  };
  std::vector<Date> replaced_before, replaced_after;
  for (const Changed& c : changed) {
    replaced_before.push_back(c.day);
    if (!is_dropped(c.day)) replaced_after.push_back(c.day);
  }
  // The days changed here join them.
  std::vector<IcalComponent> joining;
  for (const Item* occurrence : edits.added) {
    Date day;
    if (!in_series_entry(*occurrence, after, day)) {
      error = "a changed day is not one of its series";
      return false;
    }
    for (const Changed& c : changed)
      if (c.day == day && !is_dropped(day)) {
        error = "the server holds a changed occurrence of that day already";
        return false;
      }
    std::string why;
    IcalComponent c = occurrence_component(*occurrence, after, day, master_uid != nullptr ? master_uid : "",
                                           ical_now(), why);
    if (c == nullptr) {
      error = why;
      return false;
    }
    joining.push_back(std::move(c));
    replaced_after.push_back(day);
  }
  std::string why;
  IcalComponent old_gen = item_to_component(before, fixed_stamp(), why, nullptr, &replaced_before);
  IcalComponent new_gen = item_to_component(after, fixed_stamp(), why, nullptr, &replaced_after);
  if (old_gen == nullptr || new_gen == nullptr) {
    error = why;
    return false;
  }
  // An item that became a todo item (or stopped being one) changes kind:
  // everything the server had moves over to a component of the new kind.
  if (icalcomponent_isa(new_gen.get()) != icalcomponent_isa(master)) {
    icalcomponent* moved = icalcomponent_new(icalcomponent_isa(new_gen.get()));
    for (icalproperty* p : properties(master)) {
      icalcomponent_remove_property(master, p);
      icalcomponent_add_property(moved, p);
    }
    for (icalcomponent* k : children(master, ICAL_ANY_COMPONENT)) {
      icalcomponent_remove_component(master, k);
      icalcomponent_add_component(moved, k);
    }
    icalcomponent_remove_component(root.get(), master);
    icalcomponent_free(master);
    icalcomponent_add_component(root.get(), moved);
    master = moved;
  }

  bool timing_changed = false;
  bool completed_copied = false;
  copy_changes(master, old_gen.get(), new_gen.get(), timing_changed, completed_copied);
  // A changed occurrence deleted here goes, and its day stays deleted (an
  // EXDATE). The others keep naming their day: when the series' time
  // changed, the occurrence of that day has a new RECURRENCE-ID, as other
  // programs move them with the series. One whose day the new rule no
  // longer gives is kept as the other program wrote it, never deleted:
  // here it is an entry of its own on its day.
  for (const Changed& c : changed) {
    if (is_dropped(c.day)) {
      icalcomponent_remove_component(root.get(), c.component);
      icalcomponent_free(c.component);
      continue;
    }
    // One changed here takes the edit.
    for (const auto& e : edits.edited) {
      SeriesLink link;
      if (!series_link(*e.second, link) || link.date != c.day) continue;
      std::string why;
      IcalComponent was = item_to_component(*e.first, fixed_stamp(), why);
      IcalComponent now = item_to_component(*e.second, fixed_stamp(), why);
      if (was == nullptr || now == nullptr) {
        error = why;
        return false;
      }
      bool timing = false, completed = false;
      copy_changes(c.component, was.get(), now.get(), timing, completed);
      icalcomponent_set_dtstamp(c.component, ical_now());
    }
    DateSet probe = after.dates();
    probe.UndeleteOccurrence(c.day);
    if (!probe.Contains(c.day)) continue;
    icalproperty* was = recurrence_id(before, c.day);
    icalproperty* now_id = recurrence_id(after, c.day);
    if (as_text(was) != as_text(now_id)) {
      icalproperty* old_id = icalcomponent_get_first_property(c.component, ICAL_RECURRENCEID_PROPERTY);
      icalcomponent_remove_property(c.component, old_id);
      icalproperty_free(old_id);
      icalcomponent_add_property(c.component, now_id);
      now_id = nullptr;
    }
    icalproperty_free(was);
    if (now_id != nullptr) icalproperty_free(now_id);
  }
  for (IcalComponent& c : joining) icalcomponent_add_component(root.get(), c.release());
  const icaltimetype now = ical_now();
  // The COMPLETED of a task done here was written for the comparison: on a
  // day that is not known at its fixed stamp, and at noon of today even
  // when noon is still to come. Either way it was completed by now, as far
  // as is known.
  icalproperty* done = icalcomponent_get_first_property(master, ICAL_COMPLETED_PROPERTY);
  if (completed_copied && done != nullptr) {
    const icaltimetype at = icalproperty_get_completed(done);
    const bool guessed = icaltime_compare(at, fixed_stamp()) == 0;
    if (guessed || icaltime_compare(at, now) > 0) {
      icalproperty_set_completed(done, now);
      icalproperty* guess = find_x(master, kXCompletedGuess);
      if (guessed && guess != nullptr) icalproperty_set_x(guess, icaltime_as_ical_string(now));
    }
  }
  icalcomponent_set_dtstamp(master, now);
  if (icalproperty* lm = icalcomponent_get_first_property(master, ICAL_LASTMODIFIED_PROPERTY))
    icalproperty_set_lastmodified(lm, now);
  else
    icalcomponent_add_property(master, icalproperty_new_lastmodified(now));
  if (timing_changed) {
    icalproperty* seq = icalcomponent_get_first_property(master, ICAL_SEQUENCE_PROPERTY);
    if (seq != nullptr)
      icalproperty_set_sequence(seq, icalproperty_get_sequence(seq) + 1);
  }
  out = as_text(root.get());
  return true;
}

bool entry_text(const Item& item, std::string& out, std::string& error,
                const std::vector<const Item*>& beside) {
  std::vector<IcalNote> notes;
  int written = 0;
  std::vector<const Item*> items = {&item};
  items.insert(items.end(), beside.begin(), beside.end());
  out = export_calendar_text(items, ical_now(), notes, written);
  if (written != static_cast<int>(items.size())) {
    error = notes.empty() ? "it cannot be written as iCalendar" : notes[0].message;
    return false;
  }
  return true;
}

std::string item_record(Item& item) {
  CharArray buf;
  item.write(buf, 2, 0);
  std::string out = item.as_notice() != nullptr ? "Note [\n" : "Appt [\n";
  if (buf.size() > 0) out.append(&buf[0], static_cast<size_t>(buf.size()));
  out += "]\n";
  return out;
}

std::unique_ptr<Item> item_from_record(const std::string& record, bool notice) {
  (void)notice;
  const std::string text = "Calendar [v2.0]\n" + record;
  Lexer lexer(text.data(), static_cast<int>(text.size()));
  Calendar calendar;
  if (!calendar.read(lexer) || calendar.item_count() != 1) return nullptr;
  return calendar.remove_item(calendar.item_at(0));
}

bool entry_items(const std::string& text, std::vector<std::unique_ptr<Item>>& items,
                 std::string& error) {
  items.clear();
  IcalImport imported;
  if (!import_calendar_text(text, Date::Today(), [](const std::string&) { return false; },
                            imported, error))
    return false;
  if (imported.items.empty()) {
    error = imported.notes.empty() ? "it holds no event or task" : imported.notes[0].message;
    return false;
  }
  items = std::move(imported.items);
  return true;
}

bool link_entry_items(std::vector<std::unique_ptr<Item>>& items, const std::string& uid) {
  if (items.empty()) return false;
  const std::string was = items[0]->uid();
  if (!set_item_uid(*items[0], uid)) return false;
  for (size_t i = 1; i < items.size(); i++) {
    SeriesLink link;
    if (series_link(*items[i], link) && link.uid == was) set_series_link(*items[i], uid, link.date);
  }
  return true;
}

}  // namespace sync
}  // namespace vost
