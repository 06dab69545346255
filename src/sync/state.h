// What a synced calendar file remembers about its server collection between
// syncs, in a file beside it (the calendar file's name followed by
// ".sync"): the collection, its sync token, and for each entry its address,
// its ETag, the server's own text of it and the item as it was at the last
// sync, by which local changes are seen.
#ifndef VOST_SYNC_STATE_H_
#define VOST_SYNC_STATE_H_

#include <map>
#include <string>

namespace vost {
namespace sync {

struct SyncEntry {
  std::string uid;     // the local item's uid
  std::string href;    // decoded path on the server
  std::string etag;    // "" when the server did not tell it
  std::string base;    // the item's calendar-file record at the last sync
  std::string server;  // the server's iCalendar text of the entry
};

struct SyncState {
  std::string url;     // the collection these entries belong to
  std::string token;   // the sync token, "" for none
  std::string status;  // "synced", "offline: ..." or "error: ..."
  long long when = 0;  // seconds since 1970 of the last sync attempt
  // By local uid.
  std::map<std::string, SyncEntry> entries;
};

// The state file's name for the calendar file `calendar_path`.
std::string state_path(const std::string& calendar_path);

// Reads the state file. A file that does not exist gives an empty state.
// False, with the reason in `error`, when it cannot be read or is damaged.
bool read_state(const std::string& path, SyncState& state, std::string& error);

// Replaces the state file whole (a crash leaves the old or the new one).
bool write_state(const std::string& path, const SyncState& state, std::string& error);

// The state as text, and back; for tests.
std::string state_text(const SyncState& state);
bool parse_state(const std::string& text, SyncState& state, std::string& error);

}  // namespace sync
}  // namespace vost

#endif  // VOST_SYNC_STATE_H_
