/*
 * Keeps uid sets as keys of a string table, and makes new uids from state set up once per process.
 * Each set operation looks up a slot first, then asks whether it is full. A new uid joins the host
 * name with start time, process id and a counter value.
 */
#include "calendar/uid.h"

#include <cstdio>
#include <ctime>

#include "platform/platform.h"

namespace vost {

void UidSet::insert(std::string_view uid) {
  const int slot = rep_.find(uid);
  if (!rep_.is_full(slot)) rep_.fill(slot, uid, std::string_view());
}

bool UidSet::contains(std::string_view uid) const {
  return rep_.is_full(rep_.find(uid));
}

void UidSet::remove(std::string_view uid) {
  const int slot = rep_.find(uid);
  if (rep_.is_full(slot)) rep_.erase(slot);
}

namespace {

struct UidState {
  std::string host;
  unsigned started;
  unsigned process;
  unsigned counter;
};

UidState& uid_state() {
  static UidState state = [] {
    UidState s;
    s.host = platform::host_name();
    if (s.host.empty()) s.host = "unknownhost";
    if (s.host.size() > 1000) s.host.resize(1000);
    s.started = static_cast<unsigned>(std::time(nullptr));
    s.process = static_cast<unsigned>(platform::process_id());
    s.counter = 0;
    return s;
  }();
  return state;
}

}  // namespace

unsigned take_uid_number() { return uid_state().counter++; }

std::string uid_from(unsigned number) {
  UidState& s = uid_state();
  // An underscore and at most 8 hex digits of a 32-bit value make 9 characters, so three take 27
  // and the terminator fits.
  char numbers[3 * 9 + 4];
  std::snprintf(numbers, sizeof numbers, "_%x_%x_%x", s.started, s.process, number);
  return s.host + numbers;
}

std::string new_uid() { return uid_from(take_uid_number()); }

const std::string& current_user() {
  static const std::string* user = new std::string(platform::user_name());
  return *user;
}

}  // namespace vost
