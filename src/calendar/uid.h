// Unique item identifiers: the UidSet that holds the uids of hidden items,
// new_uid that names every new item, and current_user, the name that stamps
// and tests item ownership.
#ifndef VOST_CALENDAR_UID_H_
#define VOST_CALENDAR_UID_H_

#include <string>
#include <string_view>

#include "calendar/options.h"

namespace vost {

// A set of uid strings on the option map's string table, so that hidden
// uids are visited (and written) in the same slot order.
class UidSet {
 public:
  UidSet() : rep_(1, false) {}
  UidSet(const UidSet&) = delete;
  UidSet& operator=(const UidSet&) = delete;

  // Adds a copy of `uid` unless an equal uid is present.
  void insert(std::string_view uid);
  bool contains(std::string_view uid) const;
  // Drops `uid` if present.
  void remove(std::string_view uid);
  // Empties the set; the table keeps its size.
  void clear() { rep_.clear(); }

  int count() const { return rep_.count(); }
  const StringTable& table() const { return rep_; }

  // Calls f(uid) for every uid in ascending slot order.
  template <typename F>
  void for_each(F f) const {
    for (int i = 0; i < rep_.tsize(); i++)
      if (rep_.is_full(i)) f(rep_.key_at(i));
  }

 private:
  StringTable rep_;
};

// A fresh uid "host_A_B_n" ("%s_%x_%x_%x"): the computer's name
// ("unknownhost" when the system cannot tell), two numbers fixed for the
// run, and a counter from 0 within the run. The two middle numbers are the
// time the first uid was made (seconds since 1970) and the process id, so
// that uids made in different runs differ and a hidden uid written by one
// run never names an item that a later run makes.
std::string new_uid();

// new_uid in two steps, for a reader whose items mostly bring their own
// uid: take_uid_number takes the counter value (as new_uid does, so that
// later uids come out the same), and uid_from makes the uid of that value
// for an item that turns out to need it.
unsigned take_uid_number();
std::string uid_from(unsigned number);

// The name of the user running the program: USERNAME when set (even to the
// empty string), else the system's login name, else "unknown_user".
// Computed once; the reference stays valid for the life of the process.
const std::string& current_user();

}  // namespace vost

#endif  // VOST_CALENDAR_UID_H_
