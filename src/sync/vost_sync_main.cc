// vost-sync: syncs a calendar file with its server collection once and
// ends, for cron or a timer; also lists the calendars of an account.
//   vost-sync ?-calendar FILE? ?-force? ?-refresh?
//   vost-sync -status ?-calendar FILE?
//   vost-sync -discover URL ?-user USER? ?-cafile FILE? ?-allowhttp? ?-timeout SECONDS?
//   vost-sync -subscribe URL FILE ?-minutes N?
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sync/credentials.h"
#include "sync/dav.h"
#include "calendar/calfile.h"
#include "sync/http.h"
#include "sync/subscription.h"
#include "sync/sync.h"

namespace {

const char kUsage[] =
    "usage: vost-sync ?-calendar FILE? ?-force? ?-refresh?\n"
    "       vost-sync -status ?-calendar FILE?\n"
    "       vost-sync -discover URL ?-user USER? ?-cafile FILE? ?-allowhttp? ?-timeout SECONDS?\n"
    "       vost-sync -subscribe URL FILE ?-minutes N?\n";

std::string default_calendar() {
  const char* env = std::getenv("CALENDAR");
  if (env != nullptr && *env != '\0') return env;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.calendar";
}

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// `text` as a field of a line of -discover's output: a backslash, a tab, a
// line break and every other control character (NUL too) as a backslash
// escape, so that each line is one calendar and a reader gets every byte
// back (in Tcl: subst -nocommands -novariables).
std::string field(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04x", c);
          out += hex;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

// Lists the calendars of the account at `url`, one to a line: address,
// kinds ("events", "tasks" or "events,tasks") and name, separated by tabs.
int discover(const std::string& url, const vost::sync::SyncConfig& base) {
  vost::sync::SyncConfig config = base;
  config.url = vost::sync::normal_url(url);
  std::vector<vost::sync::CalendarInfo> found;
  std::string error;
  if (!vost::sync::discover_calendars(config, found, error)) {
    std::fprintf(stderr, "vost-sync: %s\n", error.c_str());
    return 1;
  }
  for (const auto& c : found) {
    const char* kinds = c.events && c.todos ? "events,tasks" : c.events ? "events" : "tasks";
    std::printf("%s\t%s\t%s\n", field(c.url).c_str(), kinds, field(c.name).c_str());
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vost-sync: could not write the list of calendars\n");
    return 1;
  }
  return 0;
}

// Refreshes the subscription `path`; prints what became of it.
bool refresh(const std::string& path, bool force) {
  vost::sync::RefreshReport r;
  const bool ok = vost::sync::refresh_subscription(path, nullptr, force, r);
  if (!ok) {
    std::fprintf(stderr, "vost-sync: %s: %s\n", path.c_str(), r.error.c_str());
    return false;
  }
  if (r.asked)
    std::printf("refreshed %s: %d entries%s\n", path.c_str(), r.entries,
                r.changed ? "" : ", unchanged");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string calendar = default_calendar();
  std::string discover_url;
  bool status = false;
  std::string subscribe_url, subscribe_file;
  int minutes = 60;
  bool force = false, refresh_only = false;
  vost::sync::SyncConfig config;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "-calendar" && has_value) {
      calendar = argv[++i];
    } else if (a == "-discover" && has_value) {
      discover_url = argv[++i];
    } else if (a == "-subscribe" && i + 2 < argc) {
      subscribe_url = argv[++i];
      subscribe_file = argv[++i];
    } else if (a == "-minutes" && has_value) {
      minutes = std::atoi(argv[++i]);
    } else if (a == "-user" && has_value) {
      config.user = argv[++i];
    } else if (a.compare(0, 6, "-user=") == 0) {
      // One word, for a caller that cannot pass a name beginning with "<"
      // or "|" as a word of its own.
      config.user = a.substr(6);
    } else if (a == "-cafile" && has_value) {
      config.ca_file = argv[++i];
    } else if (a.compare(0, 8, "-cafile=") == 0) {
      config.ca_file = a.substr(8);
    } else if (a == "-allowhttp") {
      config.allow_http = true;
    } else if ((a == "-timeout" && has_value) || a.compare(0, 9, "-timeout=") == 0) {
      // The value of the option SyncTimeout, checked as the sync checks it.
      const std::string value = a == "-timeout" ? argv[++i] : a.substr(9);
      std::string error;
      if (!vost::sync::sync_timeout(value, config.timeout, error)) {
        std::fprintf(stderr, "vost-sync: %s\n", error.c_str());
        return 1;
      }
    } else if (a == "-status") {
      status = true;
    } else if (a == "-force") {
      force = true;
    } else if (a == "-refresh") {
      refresh_only = true;
    } else if (a == "-help" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      return usage();
    }
  }
  if (!discover_url.empty()) return discover(discover_url, config);
  if (!subscribe_url.empty()) {
    std::string error;
    if (!vost::sync::create_subscription(subscribe_file, subscribe_url, minutes, error)) {
      std::fprintf(stderr, "vost-sync: %s\n", error.c_str());
      return 1;
    }
    return refresh(subscribe_file, true) ? 0 : 1;
  }
  if (status) {
    vost::sync::SyncStatus s;
    std::string error;
    if (!vost::sync::sync_status(calendar, s, error)) {
      std::fprintf(stderr, "vost-sync: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s: %d pending, %d conflicts%s%s\n", s.state.c_str(), s.pending, s.conflicts,
                s.reason.empty() ? "" : ": ", s.reason.c_str());
    return 0;
  }
  // A subscription's copy is refreshed; a main calendar is synced, and the
  // subscriptions it includes are refreshed when due (-force: at once;
  // -refresh: only they, and the calendar is not synced).
  vost::CalFile file(false, calendar.c_str());
  if (!file.load()) {
    std::fprintf(stderr, "vost-sync: %s: %s\n", calendar.c_str(), vost::storage_message());
    return 1;
  }
  if (vost::sync::is_subscription(*file.calendar())) return refresh(calendar, true) ? 0 : 1;
  bool subscriptions_ok = true;
  int subscriptions = 0;
  for (int i = 0; i < file.calendar()->include_count(); i++) {
    const std::string name = file.calendar()->include_at(i);
    vost::CalFile included(true, name.c_str());
    if (!included.load() || !vost::sync::is_subscription(*included.calendar())) continue;
    subscriptions++;
    subscriptions_ok &= refresh(name, force);
  }
  if (refresh_only || (subscriptions > 0 && file.calendar()->option("SyncUrl") == nullptr))
    return subscriptions_ok ? 0 : 1;
  vost::sync::SyncReport report;
  const bool ok = vost::sync::sync_file(calendar, nullptr, report);
  for (const std::string& n : report.notes) std::fprintf(stderr, "vost-sync: %s\n", n.c_str());
  if (!ok) {
    std::fprintf(stderr, "vost-sync: %s: %s\n", calendar.c_str(), report.error.c_str());
    return 1;
  }
  std::printf("synced: %d down, %d up, %d conflicts\n", report.down, report.up, report.conflicts);
  if (std::getenv("VOST_SYNC_REQUESTS") != nullptr)
    std::fprintf(stderr, "requests: %d\n", report.requests);
  return subscriptions_ok ? 0 : 1;
}
