// Refreshing the copy of a subscribed feed.
#include "sync/subscription.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "calendar/calfile.h"
#include "ical/ical_import.h"
#include "sync/state.h"
#include "sync/sync.h"
#include "time/date.h"

namespace vost {
namespace sync {

namespace {

// The first two options are written by create_subscription; the last two hold the ETag and
// Last-Modified of the copy and are set or removed when a refresh replaces it.
const char kUrl[] = "SubscriptionUrl";
const char kMinutes[] = "SubscriptionMinutes";
const char kEtag[] = "SubscriptionEtag";
const char kModified[] = "SubscriptionModified";

// atoi gives 0 for text without a number, so "abc", "0" and "-5" all mean 60, while "15" gives 15.
int minutes_of(const Calendar& calendar) {
  const std::string* m = calendar.option(kMinutes);
  if (m == nullptr) return 60;
  const int v = std::atoi(m->c_str());
  return v > 0 ? v : 60;
}

}  // namespace

bool is_subscription(const Calendar& calendar) {
  const std::string* url = calendar.option(kUrl);
  return url != nullptr && !url->empty();
}

// Contacts no server. The file is written without items and without ETag or Last-Modified, so the
// first refresh asks for the whole feed.
bool create_subscription(const std::string& path, const std::string& url, int minutes,
                         std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    error = "the file " + path + " exists already";
    return false;
  }
  HttpSettings settings;
  settings.allow_plain_http = true;  // checked again, with the file's options, at each refresh
  if (!check_url(url, settings, error)) return false;
  if (minutes < 1) {
    error = "the refresh interval must be at least one minute";
    return false;
  }
  CalFile file(false, path.c_str());
  file.calendar()->set_option(kUrl, url);
  file.calendar()->set_option(kMinutes, std::to_string(minutes));
  file.mark_dirty();
  if (!file.save()) {
    error = "could not write " + path + ": " + storage_message();
    return false;
  }
  return true;
}

bool refresh_subscription(const std::string& path, HttpClient* client, bool force,
                          RefreshReport& report) {
  report = RefreshReport();
  CalFile file(false, path.c_str());
  if (!file.load()) {
    report.error = "could not read the calendar " + path + ": " + storage_message();
    return false;
  }
  Calendar& cal = *file.calendar();
  if (!is_subscription(cal)) {
    report.error = "the calendar is no subscription (no SubscriptionUrl option)";
    return false;
  }
  const std::string state_file = state_path(path);
  SyncState state;
  if (!read_state(state_file, state, report.error)) return false;
  // Counted before the due check, so a refresh that is skipped or fails still reports the size of
  // the copy.
  report.entries = cal.item_count();
  const long long now = static_cast<long long>(std::time(nullptr));
  // Skipped only when the last attempt ended as "synced" and the interval still runs. With 60
  // minutes, 3599 seconds since then skip the request and 3600 do not; after a failed attempt the
  // next call asks again at once.
  if (!force && state.when != 0 && now - state.when < 60LL * minutes_of(cal) &&
      state.status == "synced")
    return true;

  SyncConfig config;
  if (!connection_config(cal, config, report.error)) return false;
  // Set after connection_config, which resets the whole config and reads no url.
  config.url = normal_url(*cal.option(kUrl));
  std::unique_ptr<HttpClient> own;
  if (client == nullptr) {
    HttpSettings settings;
    if (!http_settings(config, settings, report.error)) return false;
    own = make_sync_client(settings, report.error);
    if (own == nullptr) return false;
    client = own.get();
  }
  report.asked = true;
  HttpRequest request;
  request.method = "GET";
  request.url = config.url;
  request.headers.push_back({"Accept", "text/calendar"});
  const std::string* etag = cal.option(kEtag);
  const std::string* modified = cal.option(kModified);
  // Only a copy that holds the feed may be answered "not modified".
  if (etag != nullptr && !etag->empty()) request.headers.push_back({"If-None-Match", *etag});
  if (modified != nullptr && !modified->empty())
    request.headers.push_back({"If-Modified-Since", *modified});

  // Ends a refresh once the feed was asked: records time and outcome in the state file.
  // report.error and report.offline must be set before finish(false), as the status is built from
  // them. A failing state write is reported only when no earlier error stands.
  const auto finish = [&](bool ok) {
    state.url = config.url;
    state.when = now;
    state.status = ok ? "synced" : (report.offline ? "offline: " : "error: ") + report.error;
    std::string error;
    if (!write_state(state_file, state, error) && ok) {
      report.error = error;
      ok = false;
    }
    return ok;
  };

  HttpResponse response;
  std::string error;
  if (!client->send(request, response, error)) {
    report.error = error;
    report.offline = true;
    return finish(false);
  }
  // The copy stays and report.changed remains false, but the new time in the state starts the
  // interval afresh.
  if (response.status == 304) return finish(true);
  if (response.status != 200) {
    report.error = "the feed " + url_host(config.url) + " answered " +
                   std::to_string(response.status) + ": the last copy is kept";
    if (response.status == 401)
      report.error = "the feed " + url_host(config.url) +
                     " refused the user name or password: the last copy is kept";
    if (response.status == 404)
      report.error = "the feed " + url_host(config.url) + " has nothing at " +
                     url_path(response.url.empty() ? config.url : response.url) +
                     ": the last copy is kept";
    return finish(false);
  }
  // The whole feed is parsed before an item of the copy is touched, so malformed text leaves the
  // calendar as loaded.
  IcalImport imported;
  if (!import_calendar_text(response.body, Date::Today(),
                            [](const std::string&) { return false; }, imported, error)) {
    report.error = "the feed is not usable (" + error + "): the last copy is kept";
    return finish(false);
  }
  for (const IcalNote& n : imported.notes) report.notes.push_back(n.summary + ": " + n.message);
  std::vector<Item*> old;
  // The pointers are collected first because removing items while walking by index would disturb
  // the walk.
  for (int i = 0; i < cal.item_count(); i++) old.push_back(cal.item_at(i));
  for (Item* item : old) cal.remove_item(item);
  for (auto& item : imported.items) cal.add_item(std::move(item));
  const std::string new_etag = response.header("etag");
  const std::string new_modified = response.header("last-modified");
  // A header missing from this answer removes its option; otherwise the next request would send
  // the value of an older copy.
  if (new_etag.empty()) cal.remove_option(kEtag); else cal.set_option(kEtag, new_etag);
  if (new_modified.empty())
    cal.remove_option(kModified);
  else
    cal.set_option(kModified, new_modified);
  file.mark_dirty();
  // Items and ETag are saved in one file, so that the ETag sent next time belongs to the items
  // stored with it.
  if (!file.save()) {
    report.error = "could not save the copy " + path + ": " + storage_message();
    return finish(false);
  }
  report.changed = true;
  report.entries = cal.item_count();
  return finish(true);
}

}  // namespace sync
}  // namespace vost
