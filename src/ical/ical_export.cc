// Writing items to an iCalendar file.
#include "ical/ical_export.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <map>
#include <set>
#include <utility>

#include "calendar/series.h"
#include "calendar/zoned.h"
#include "ical/ical_dates.h"
#include "ical/ical_zones.h"
#include "platform/files.h"
#include "tz/tz.h"

namespace vost {

namespace {

// The COMPLETED time of a done todo item, in UTC as RFC 5545 requires: noon
// of the day it was ticked done, by the user's clock. Only the day is kept,
// and noon is the moment farthest from both ends of it, so that the day
// stays the same across a change of the clocks and for a reader whose clock
// is up to about half a day away. A todo ticked done this morning is not
// made complete in the future: before noon of that day it is `stamp`, the
// moment of the export. Without a known day (an older file, a hand edit),
// `stamp` too, all that is known.
icaltimetype completed_time(const Item& item, const icaltimetype& stamp) {
  Date day;
  if (!item.completed_on(day)) return stamp;
  icaltimezone* utc = icaltimezone_get_utc_timezone();
  const tz::Zone* zone = tz::user();
  const int64_t noon = zone->to_utc(day.DayNumber(), 12 * 3600);
  const int64_t now = static_cast<int64_t>(icaltime_as_timet_with_zone(stamp, utc));
  int32_t today = 0;
  int32_t second = 0;
  zone->to_local(now, today, second);
  const int64_t at = today == day.DayNumber() && noon > now ? now : noon;
  return icaltime_from_timet_with_zone(static_cast<time_t>(at), 0, utc);
}

}  // namespace

IcalComponent item_to_component(const Item& item, const icaltimetype& stamp, std::string& why,
                                std::string* note, const std::vector<Date>* replaced) {
  ical_setup();
  // The days that changed occurrences replace are no deleted days here:
  // their RECURRENCE-ID components take their place.
  DateSet kept;
  const DateSet* days = &item.dates();
  if (replaced != nullptr && !replaced->empty()) {
    kept = item.dates();
    for (Date d : *replaced) kept.UndeleteOccurrence(d);
    days = &kept;
  }
  const Appointment* appt = item.as_appointment();
  const Notice* notice = item.as_notice();
  if (appt != nullptr && (appt->start() < 0 || appt->start() > 1439)) {
    why = "its start time lies outside the day";
    return nullptr;
  }
  if (appt != nullptr && appt->length() < 0) {
    why = "its length is negative";
    return nullptr;
  }
  IcalComponent c(icalcomponent_new(item.todo() ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT));
  icalcomponent* comp = c.get();

  const std::string uid = trimmed(cleaned(item.uid()));
  icalcomponent_add_property(comp, icalproperty_new_uid(uid.c_str()));
  if (uid != item.uid()) add_x(comp, kXUid, item.uid());
  icalcomponent_add_property(comp, icalproperty_new_dtstamp(stamp));
  std::string summary, description;
  text_properties(item.text(), summary, description);
  // Notes go to DESCRIPTION; the text then stays with SUMMARY (and our own
  // copy when it has more than SUMMARY holds). Without notes a text of
  // several lines fills DESCRIPTION, where other programs show it.
  const std::string notes = item.notes();
  if (!notes.empty()) description = trimmed(cleaned(notes));
  // An empty SUMMARY is left out: libical refuses to read one back.
  if (!summary.empty()) icalcomponent_add_property(comp, icalproperty_new_summary(summary.c_str()));
  if (!description.empty())
    icalcomponent_add_property(comp, icalproperty_new_description(description.c_str()));
  if (notes.empty() ? text_read_back(item.text()) != item.text() : item.text() != summary)
    add_x(comp, kXText, item.text());
  if (!notes.empty()) add_x(comp, kXNotes, notes);
  const std::string location = item.location();
  if (!location.empty()) {
    const std::string place = trimmed(cleaned(location));
    if (!place.empty()) icalcomponent_add_property(comp, icalproperty_new_location(place.c_str()));
    if (place != location) add_x(comp, kXLocation, location);
  }

  const IcalDates e = export_dates(*days);
  // A set without days still needs a DTSTART: the first date, excluded.
  const Date first = e.any ? e.first : Date::First();
  // An appointment in a zone has its times in that zone (TZID, with the
  // zone's VTIMEZONE in the calendar), or in UTC for UTC.
  const tz::Zone* zone = item_zone(item);
  const bool utc = zone != nullptr && zone->name() == "UTC";
  const auto when = [&](Date d) {
    if (appt == nullptr) return ical_date(d);
    icaltimetype t = floating_time(d, appt->start());
    if (utc) t = icaltime_set_timezone(&t, icaltimezone_get_utc_timezone());
    return t;
  };
  const auto zoned = [&](icalproperty* p) {
    if (zone != nullptr && !utc) icalproperty_add_parameter(p, icalparameter_new_tzid(zone->name().c_str()));
    return p;
  };
  icalcomponent_add_property(comp, zoned(icalproperty_new_dtstart(when(first))));
  if (appt != nullptr) {
    icaldurationtype length = icaldurationtype_null_duration();
    length.minutes = static_cast<unsigned>(appt->length());
    if (item.todo()) {
      icalcomponent_add_property(comp,
                                 zoned(icalproperty_new_due(icaltime_add(when(first), length))));
    } else {
      icalcomponent_add_property(comp, icalproperty_new_duration(length));
    }
  } else if (item.todo()) {
    icalcomponent_add_property(comp, icalproperty_new_due(when(first)));
  } else {
    icalcomponent_add_property(comp, icalproperty_new_dtend(when(first + item.span_days())));
  }
  if (e.repeats) {
    std::string rule = rule_text(e, appt != nullptr);
    if (zone != nullptr && e.count == 0 && e.bounded) {
      // With a zone, UNTIL is the UTC moment the last day ends there.
      const int64_t end = zone->to_utc(e.until.DayNumber(), tz::kSecondsPerDay - 1);
      const icaltimetype u = icaltime_from_timet_with_zone(static_cast<time_t>(end), 0,
                                                           icaltimezone_get_utc_timezone());
      rule = e.rule + ";UNTIL=" + icaltime_as_ical_string(u);
    }
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.c_str());
    // libical would write a rule it cannot read as "ERROR: No Value".
    if (recurrence.freq == ICAL_NO_RECURRENCE) {
      why = "its repetition cannot be written";
      return nullptr;
    }
    icalcomponent_add_property(comp, icalproperty_new_rrule(recurrence));
  }
  if (!e.any) icalcomponent_add_property(comp, zoned(icalproperty_new_exdate(when(first))));
  for (Date d : e.excluded)
    icalcomponent_add_property(comp, zoned(icalproperty_new_exdate(when(d))));
  for (Date d : e.added) {
    icaldatetimeperiodtype rdate{};
    rdate.time = when(d);
    rdate.period = icalperiodtype_null_period();
    icalcomponent_add_property(comp, zoned(icalproperty_new_rdate(rdate)));
  }
  if (e.corrected && note != nullptr) {
    int mday, year;
    WeekDay wday;
    Month month;
    e.horizon.BreakDown(mday, wday, month, year);
    *note = "working days that skip holidays: written as the working week's rule with " +
            std::to_string(e.added.size()) + " days moved by holidays (RDATE, EXDATE) up to " +
            std::to_string(mday) + " " + month.Name() + " " + std::to_string(year) +
            "; later holidays are not reflected";
  }

  if (item.todo()) {
    if (item.done()) {
      icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_COMPLETED));
      const icaltimetype completed = completed_time(item, stamp);
      icalcomponent_add_property(comp, icalproperty_new_completed(completed));
      Date day;
      if (!item.completed_on(day))
        add_x(comp, kXCompletedGuess, icaltime_as_ical_string(completed));
      icalcomponent_add_property(comp, icalproperty_new_percentcomplete(100));
    } else {
      icalcomponent_add_property(comp, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
    }
  }

  CharArray dates;
  days->Write(dates);
  add_x(comp, kXDates, std::string(dates.data() != nullptr ? dates.data() : "", dates.size()));
  if (item.remind() != 1) add_x(comp, kXRemind, std::to_string(item.remind()));
  if (item.hilite() != "always") add_x(comp, kXHilite, item.hilite());
  if (!item.owner().empty()) add_x(comp, kXOwner, item.owner());
  if (notice != nullptr && notice->length() != 30)
    add_x(comp, kXLength, std::to_string(notice->length()));
  if (item.options() != nullptr) {
    std::vector<std::pair<std::string, std::string>> options;
    item.options()->for_each([&](const std::string& name, const std::string& value) {
      options.emplace_back(name, value);
    });
    std::sort(options.begin(), options.end());
    for (const auto& o : options) {
      // The location, the notes and the days have properties of their own.
      // The link of a changed occurrence is its UID and RECURRENCE-ID.
      if (o.first == Item::kLocationOption || o.first == Item::kNotesOption ||
          o.first == Item::kDaysOption || o.first == kSeriesOption ||
          o.first == kSeriesDateOption)
        continue;
      add_x(comp, kXOption, o.second, cleaned(o.first).c_str());
    }
  }
  if (appt != nullptr && appt->alarms() != nullptr) {
    const IntArray& alarms = *appt->alarms();
    std::string list;
    for (int i = 0; i < alarms.size(); i++) list += (i > 0 ? " " : "") + std::to_string(alarms[i]);
    add_x(comp, kXAlarms, list);
    const std::string label = summary.empty() ? "Reminder" : summary;
    for (int i = 0; i < alarms.size(); i++) {
      icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
      icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
      icalcomponent_add_property(alarm, icalproperty_new_description(label.c_str()));
      icaltriggertype trigger;
      trigger.time = icaltime_null_time();
      trigger.duration = icaldurationtype_null_duration();
      trigger.duration.is_neg = 1;
      trigger.duration.minutes = static_cast<unsigned>(std::max(0, alarms[i]));
      icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
      icalcomponent_add_component(comp, alarm);
    }
  }
  return c;
}

icalproperty* recurrence_id(const Item& series, Date d) {
  const Appointment* appt = series.as_appointment();
  if (appt == nullptr) return icalproperty_new_recurrenceid(ical_date(d));
  icaltimetype t = floating_time(d, appt->start());
  const tz::Zone* zone = item_zone(series);
  if (zone != nullptr && zone->name() == "UTC") {
    t = icaltime_set_timezone(&t, icaltimezone_get_utc_timezone());
    return icalproperty_new_recurrenceid(t);
  }
  icalproperty* p = icalproperty_new_recurrenceid(t);
  if (zone != nullptr) icalproperty_add_parameter(p, icalparameter_new_tzid(zone->name().c_str()));
  return p;
}

bool in_series_entry(const Item& occurrence, const Item& series, Date& day) {
  SeriesLink link;
  if (!series_link(occurrence, link) || link.uid != series.uid() || &occurrence == &series ||
      occurrence.dates().Repeats() || !series.dates().Repeats())
    return false;
  DateSet probe = series.dates();
  probe.UndeleteOccurrence(link.date);
  if (!probe.Contains(link.date)) return false;
  day = link.date;
  return true;
}

IcalComponent occurrence_component(const Item& occurrence, const Item& series, Date day,
                                   const std::string& uid, const icaltimetype& stamp,
                                   std::string& why) {
  IcalComponent c = item_to_component(occurrence, stamp, why);
  if (c == nullptr) return nullptr;
  icalcomponent* comp = c.get();
  if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_UID_PROPERTY))
    icalproperty_set_uid(p, uid.c_str());
  if (icalproperty* x = find_x(comp, kXUid)) {
    icalcomponent_remove_property(comp, x);
    icalproperty_free(x);
  }
  icalcomponent_add_property(comp, recurrence_id(series, day));
  return c;
}

icaltimetype ical_now() {
  ical_setup();
  return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
}

std::string export_calendar_text(const std::vector<const Item*>& items, const icaltimetype& stamp,
                                 std::vector<IcalNote>& notes, int& written) {
  ical_setup();
  written = 0;
  IcalComponent calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//vost//vost " VOST_VERSION "//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  std::set<std::string> zones;
  // A changed occurrence whose series is written too goes out as the
  // series' UID with a RECURRENCE-ID, right after the series; the series
  // then lists its day as no EXDATE.
  std::map<std::string, const Item*> by_uid;
  for (const Item* item : items) by_uid.emplace(item->uid(), item);
  std::map<const Item*, std::vector<const Item*>> changed;  // series -> its changed days
  std::set<const Item*> in_series;
  std::set<std::pair<const Item*, int32_t>> named;  // (series, day) already written
  for (const Item* item : items) {
    SeriesLink link;
    // A changed day that repeats itself (made so later) is an entry of its
    // own, as is a second one for the same day.
    if (!series_link(*item, link) || item->dates().Repeats()) continue;
    const auto s = by_uid.find(link.uid);
    if (s == by_uid.end() || s->second == item) continue;
    // Only a day the series' rule gives can be named by RECURRENCE-ID.
    DateSet probe = s->second->dates();
    probe.UndeleteOccurrence(link.date);
    if (!probe.Contains(link.date) || !s->second->dates().Repeats()) continue;
    if (!named.insert({s->second, link.date.DayNumber()}).second) continue;
    changed[s->second].push_back(item);
    in_series.insert(item);
  }
  std::vector<IcalComponent> entries;
  const auto write = [&](const Item* item, const std::vector<Date>* replaced) {
    std::string why, note;
    IcalComponent c = item_to_component(*item, stamp, why, &note, replaced);
    if (c == nullptr) {
      notes.push_back({item->text().substr(0, item->text().find('\n')), why + ": not exported"});
      return false;
    }
    if (!note.empty()) notes.push_back({item->text().substr(0, item->text().find('\n')), note});
    entries.push_back(std::move(c));
    written++;
    if (const tz::Zone* zone = item_zone(*item))
      if (zone->name() != "UTC") zones.insert(zone->name());
    return true;
  };
  for (const Item* item : items) {
    if (in_series.count(item) != 0) continue;
    const auto own = changed.find(item);
    if (own == changed.end()) {
      write(item, nullptr);
      continue;
    }
    std::vector<Date> replaced;
    SeriesLink link;
    for (const Item* one : own->second)
      if (series_link(*one, link)) replaced.push_back(link.date);
    if (!write(item, &replaced)) {
      // Without its series each changed day is an entry of its own.
      for (const Item* one : own->second) write(one, nullptr);
      continue;
    }
    icalproperty* uid_prop =
        icalcomponent_get_first_property(entries.back().get(), ICAL_UID_PROPERTY);
    const std::string uid = uid_prop != nullptr ? icalproperty_get_uid(uid_prop) : "";
    for (const Item* one : own->second) {
      if (!write(one, nullptr) || !series_link(*one, link)) continue;
      icalcomponent* comp = entries.back().get();
      if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_UID_PROPERTY))
        icalproperty_set_uid(p, uid.c_str());
      if (icalproperty* x = find_x(comp, kXUid)) {
        icalcomponent_remove_property(comp, x);
        icalproperty_free(x);
      }
      icalcomponent_add_property(comp, recurrence_id(*item, link.date));
    }
  }
  // The definition of each zone used, before the entries, as readers that
  // read in one pass want them.
  for (const std::string& name : zones) {
    icalcomponent* vtimezone = vtimezone_for(name);
    if (vtimezone == nullptr) {
      notes.push_back({name, "this time zone has no definition here: its times carry only its name"});
      continue;
    }
    icalcomponent_add_component(calendar.get(), vtimezone);
  }
  for (IcalComponent& c : entries) icalcomponent_add_component(calendar.get(), c.release());
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text != nullptr ? text : "";
  std::free(text);
  return out;
}

bool export_calendar_file(const char* path, const std::vector<const Item*>& items,
                          const icaltimetype& stamp, std::vector<IcalNote>& notes, int& written,
                          std::string& error) {
  const std::string text = export_calendar_text(items, stamp, notes, written);
  // Never rewritten in place: a failure must not leave a torn file behind.
  switch (platform::replace_file(path, text.data(), text.size(), false)) {
    case platform::ReplaceResult::kDone:
      return true;
    case platform::ReplaceResult::kCannotOpen:
      error = "could not open file for writing";
      return false;
    case platform::ReplaceResult::kWriteError:
      break;
  }
  // Without a temporary file beside it the file is never written; tell a
  // missing directory from a failing disk.
  const std::string name = path;
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  platform::FileStamp dir_stamp;
  error = platform::file_stamp(dir.c_str(), dir_stamp) == platform::FileQuery::kMissing
              ? "could not open file for writing"
              : "error writing file";
  return false;
}

}  // namespace vost
