// Subscribed web calendars: a calendar file that holds the last good copy
// of an iCalendar feed (its option SubscriptionUrl names the feed), included
// by the main calendar like any other file and so read-only there. A
// refresh asks the feed only for what changed since the copy (ETag and
// Last-Modified); a feed that fails or is malformed leaves the copy as it
// is, and the reason is kept in the sync state beside the file.
#ifndef VOST_SYNC_SUBSCRIPTION_H_
#define VOST_SYNC_SUBSCRIPTION_H_

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "sync/http.h"

namespace vost {
namespace sync {

// Whether `calendar` is the copy of a feed.
bool is_subscription(const Calendar& calendar);

// Makes the calendar file `path` the copy of the feed at `url` (http://,
// https:// or webcal://), refreshed every `minutes` minutes. False, with
// the reason, when the file exists already or cannot be written.
bool create_subscription(const std::string& path, const std::string& url, int minutes,
                         std::string& error);

struct RefreshReport {
  bool asked = false;    // whether the feed was asked at all (a refresh was due)
  bool changed = false;  // whether the copy was replaced
  int entries = 0;       // items in the copy after the refresh
  std::vector<std::string> notes;
  std::string error;
  bool offline = false;
};

// Refreshes the copy `path` from its feed when `force` is set or its
// SubscriptionMinutes (60 unless set) have passed since the last refresh.
// `client` null: one made from the file's options (SyncUser, SyncCaFile,
// SyncAllowHttp, SyncTimeout as for a synced calendar). False, with
// report.error, when the feed could not be read; the copy then stays.
bool refresh_subscription(const std::string& path, HttpClient* client, bool force,
                          RefreshReport& report);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_SUBSCRIPTION_H_
