// Writing items to an iCalendar file.
#include "ical/ical_export.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace vost {

icaltimetype ical_now() {
  ical_setup();
  return icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
}

std::string export_calendar_text(const std::vector<const Item*>& items, const icaltimetype& stamp,
                                 std::vector<IcalNote>& notes, int& written) {
  ical_setup();
  written = 0;
  IcalComponent calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//vost//vost 2.2//EN"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
  for (const Item* item : items) {
    std::string why;
    IcalComponent c = item_to_component(*item, stamp, why);
    if (c == nullptr) {
      notes.push_back({item->text().substr(0, item->text().find('\n')), why + ": not exported"});
      continue;
    }
    icalcomponent_add_component(calendar.get(), c.release());
    written++;
  }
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
  platform::FileStamp stamp;
  error = platform::file_stamp(dir.c_str(), stamp) == platform::FileQuery::kMissing
              ? "could not open file for writing"
              : "error writing file";
  return false;
}

}  // namespace vost
