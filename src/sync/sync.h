// Two-way sync of a calendar file with a CalDAV collection, bound to it by
// the file's calendar options SyncUrl and SyncUser.
//
// Entries are matched by their UID. What the server holds is kept in the
// sync state beside the file (state.h), so that a local edit changes only
// what the user changed, and every write is conditional on the version last
// seen. An entry changed on both sides is a conflict: the server's version
// takes the item's place and the local version stays beside it as a copy
// marked with the item option SyncConflict (whose value is the uid of the
// item it conflicts with); such copies are never sent. Setting the copy's
// option SyncKeep makes the next sync put the copy's contents in place of
// the server's version and send them; deleting the copy keeps the server's.
//
// A sync cut short anywhere leaves a state that the next sync completes:
// the calendar file is saved before the state, entries already on both
// sides are recognised by their UID, and a local version equal to the
// server's is never a conflict.
#ifndef VOST_SYNC_SYNC_H_
#define VOST_SYNC_SYNC_H_

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "sync/dav.h"
#include "sync/http.h"

namespace vost {
namespace sync {

// The calendar options of a synced calendar.
struct SyncConfig {
  std::string url;         // SyncUrl: the collection
  std::string user;        // SyncUser
  std::string ca_file;     // SyncCaFile: an extra CA certificate file
  bool allow_http = false; // SyncAllowHttp "1": plain http:// beyond this machine
  long timeout = 60;       // SyncTimeout: seconds
};

// The value of the option SyncTimeout, `text`, in `seconds`. False, with
// the reason, when it is no number of seconds from 1 to 3600.
bool sync_timeout(const std::string& text, long& seconds, std::string& error);

// Whether the value of a yes-or-no option (SyncAllowHttp) says yes: "1",
// "yes" or "true".
bool sync_flag(const std::string& text);

// The connection options of `calendar` (all but the URL). False, with the
// reason, when one is malformed.
bool connection_config(const Calendar& calendar, SyncConfig& config, std::string& error);

// The configuration from `calendar`'s options. False, with the reason,
// when SyncUrl is missing or an option is malformed.
bool sync_config(const Calendar& calendar, SyncConfig& config, std::string& error);

// The HTTP settings for `config`, with the password from the desktop's
// secret service (secret.h) or, where that holds none or none runs, from
// the netrc file (credentials.h). False, with the reason, when that file
// may not be used.
bool http_settings(const SyncConfig& config, HttpSettings& settings, std::string& error);

struct SyncReport {
  int down = 0;       // entries changed here from the server
  int up = 0;         // entries sent to the server
  int conflicts = 0;  // new conflict copies
  std::vector<std::string> notes;  // one sentence each: what the user should know
  std::string error;  // why the sync stopped, when it did
  bool offline = false;  // it stopped because the server could not be reached
  int requests = 0;
};

// Syncs the calendar file `path` with its collection once, through `client`
// (null: a client made from the file's options). Saves the file and its
// state. False, with report.error, when the sync stopped; what was done
// up to then is kept, and the next sync goes on from there.
bool sync_file(const std::string& path, HttpClient* client, SyncReport& report);

// The state of a synced file for the windows: "synced", "pending" (local
// changes wait), "offline" or "error", the reason for the last two, and the
// number of conflict copies.
struct SyncStatus {
  std::string state;
  std::string reason;
  int pending = 0;
  int conflicts = 0;
  long long when = 0;
};
bool sync_status(const std::string& path, SyncStatus& status, std::string& error);

// The calendars of the account at config.url (a server address, a
// principal or a calendar; webcal:// already made https://), asked with the
// password that a sync would use (http_settings) through the client a sync
// would use (make_sync_client). False, with the reason for the user (never
// holding the password), when they could not be listed.
bool discover_calendars(const SyncConfig& config, std::vector<CalendarInfo>& out,
                        std::string& error);

// Whether `item` is one the sync leaves alone: a conflict copy, or an item
// that holds days or occurrences of another entry.
bool is_sync_local(const Item& item);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_SYNC_H_
