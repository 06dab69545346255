// The sync run: read the server's changes, apply them here, send the local
// ones, and keep the state beside the file in step at every point.
#include "sync/sync.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>

#include "calendar/calfile.h"
#include "calendar/file_format.h"
#include "calendar/series.h"
#include "ical/ical_export.h"
#include "ical/ical_util.h"
#include "sync/credentials.h"
#include "sync/dav.h"
#include "sync/merge.h"
#include "sync/secret.h"
#include "sync/state.h"

namespace vost {
namespace sync {

namespace {

// SyncConflict and SyncPart hold the uid of the entry an item belongs to: the first on a local
// copy set aside in a conflict, the second on a further item of one server entry. SyncKeep counts
// by its presence alone and marks the conflict copy that is to win.
const char kConflict[] = "SyncConflict";
const char kKeep[] = "SyncKeep";
const char kPart[] = "SyncPart";

// How many entries one calendar-multiget asks for.
const size_t kBatch = 250;

std::string summary(const Item& item) {
  std::string s = item.text().substr(0, item.text().find('\n'));
  return s.empty() ? "(no text)" : "\"" + s + "\"";
}

// A uid for an entry whose own UID this calendar cannot hold, or that
// another entry has taken: the same for the same address every time.
std::string uid_for_href(const std::string& href) {
  // Unsigned arithmetic wraps, so the result depends on the bytes of the address alone. These uids
  // end up in the saved state, so another computation would name the same address differently once
  // a state is rebuilt.
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char c : href) h = (h ^ c) * 1099511628211ULL;
  char buf[32];
  std::snprintf(buf, sizeof buf, "sync-%016llx", h);
  return buf;
}

// The entry's name on the server for a new entry of uid `uid`.
std::string name_for_uid(const std::string& uid) {
  // Different uids can give one name: "a b" and "a/b" both become "a_b". send_new handles such a
  // clash by adding a number.
  std::string out;
  for (unsigned char c : uid)
    out += std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '@' ? static_cast<char>(c)
                                                                           : '_';
  return out;
}

// Tells a request that got no answer from one that got an unwelcome one.
class TrackingClient : public HttpClient {
 public:
  explicit TrackingClient(HttpClient& inner) : inner_(inner) {}
  bool send(const HttpRequest& request, HttpResponse& response, std::string& error) override {
    requests_++;
    const bool ok = inner_.send(request, response, error);
    // Holds for the latest request alone: a later answer, even an error status, clears it. fail()
    // and the sending methods read it after a request to choose between stopping and carrying on.
    unreachable = !ok;
    return ok;
  }
  bool unreachable = false;

 private:
  HttpClient& inner_;
};

// One sync of one calendar file. The items leave the calendar for slots_, read_server applies the
// server's changes, send_local sends what differs from the state, and put_items_back returns the
// items. Three versions steer it: the item here, its record at the last sync (base), and the
// server's text (server).
class Run {
 public:
  Run(CalFile& file, const std::string& state_file, SyncState& state, const SyncConfig& config,
      TrackingClient& http, SyncReport& report)
      : file_(file), stateFile_(state_file), state_(state), config_(config), http_(http),
        dav_(http, config.user), report_(report) {}

  bool run();
  // Puts the items back into the calendar and saves it (when changed), then
  // the state. False when either cannot be written.
  bool save();

 private:
  // One place in the calendar's order. An empty item marks a place given up; the slot itself
  // stays, since mainOf_ and partsOf_ refer to slots by index.
  struct Slot {
    std::unique_ptr<Item> item;
    std::vector<std::unique_ptr<Item>> after;  // placed right behind it
  };

  bool fail(const std::string& why) {
    if (report_.error.empty()) report_.error = why;
    report_.offline = http_.unreachable;
    return false;
  }
  void note(const std::string& text) { report_.notes.push_back(text); }

  void take_items();
  void put_items_back();
  bool checkpoint(bool force);

  // The pointer goes stale when slots_ grows, as in place(), or is rebuilt, as in save() and so in
  // checkpoint(); look it up again after these.
  Slot* slot_of(const std::string& uid) {
    const auto it = mainOf_.find(uid);
    return it == mainOf_.end() ? nullptr : &slots_[it->second];
  }
  void drop_parts(const std::string& uid);
  void place(const std::string& uid, std::vector<std::unique_ptr<Item>> items);
  void unplace(const std::string& uid);

  bool read_server();
  void apply_server_entry(const std::string& href, const std::string& etag,
                          const std::string& data);
  void apply_server_removal(const std::string& href);
  void resolve_kept_copies();
  bool send_local();
  bool send_new(const std::string& uid, const std::vector<Item*>& joining);
  bool send_change(const std::string& uid, const std::vector<Item*>& joining);
  void occurrence_edits(const std::string& uid, OccurrenceEdits& edits,
                        std::vector<std::unique_ptr<Item>>& held);
  void joined(const std::string& uid, const std::vector<Item*>& joining);
  std::vector<const Item*> parts_here(const std::string& uid);
  bool send_removal(const std::string& uid);
  bool refetch(const std::string& href, bool& gone);

  CalFile& file_;
  std::string stateFile_;
  SyncState& state_;
  const SyncConfig& config_;
  TrackingClient& http_;
  DavClient dav_;
  SyncReport& report_;

  std::vector<Slot> slots_;
  std::map<std::string, size_t> mainOf_;             // uid -> slot of the synced item
  // Parts in a slot's `after` list are not indexed here until the next take_items gives them slots
  // of their own, so code that looks for parts must search both places.
  std::map<std::string, std::vector<size_t>> partsOf_;  // uid -> slots of its parts
  // The reverse of state_.entries by address; whoever adds or erases an entry there must do the
  // same here.
  std::map<std::string, std::string> uidOfHref_;
  bool itemsOut_ = false;
  bool calendarChanged_ = false;
  std::chrono::steady_clock::time_point lastCheckpoint_ = std::chrono::steady_clock::now();
};

void Run::take_items() {
  slots_.clear();
  mainOf_.clear();
  partsOf_.clear();
  Calendar& cal = *file_.calendar();
  std::vector<Item*> in_order;
  for (int i = 0; i < cal.item_count(); i++) in_order.push_back(cal.item_at(i));
  for (Item* p : in_order) {
    std::unique_ptr<Item> item = cal.remove_item(p);
    Slot s;
    s.item = std::move(item);
    const Item& i = *s.item;
    // Parts are indexed under the uid they belong to. Conflict copies, and a second item with a
    // uid already seen, get a slot but no index, so they are kept without being synced.
    if (const std::string* part = i.fetch_option(kPart))
      partsOf_[*part].push_back(slots_.size());
    else if (!is_sync_local(i) && mainOf_.count(i.uid()) == 0)
      mainOf_[i.uid()] = slots_.size();
    slots_.push_back(std::move(s));
  }
  itemsOut_ = true;
}

void Run::put_items_back() {
  Calendar& cal = *file_.calendar();
  for (Slot& s : slots_) {
    if (s.item != nullptr) cal.add_item(std::move(s.item));
    for (auto& a : s.after) cal.add_item(std::move(a));
  }
  slots_.clear();
  mainOf_.clear();
  partsOf_.clear();
  itemsOut_ = false;
}

// The calendar is written before the state. Cut short in between, the next sync finds the items
// equal to the server's and just notes them; the other order could leave an entry in the state
// without its item, which send_local would take for a deletion and remove from the server.
bool Run::save() {
  const bool was_out = itemsOut_;
  if (itemsOut_) put_items_back();
  if (calendarChanged_) {
    file_.mark_dirty();
    if (!file_.save()) {
      report_.error = "could not save the calendar " + file_.name() + ": " + storage_message();
      if (was_out) take_items();
      return false;
    }
    calendarChanged_ = false;
  }
  std::string error;
  const bool ok = write_state(stateFile_, state_, error);
  if (!ok && report_.error.empty()) report_.error = error;
  if (was_out) take_items();
  lastCheckpoint_ = std::chrono::steady_clock::now();
  return ok;
}

// Called after small steps; unless forced it saves only when two seconds have passed since the
// last save, so a long sync does not rewrite both files for each entry.
bool Run::checkpoint(bool force) {
  if (!force && std::chrono::steady_clock::now() - lastCheckpoint_ < std::chrono::seconds(2))
    return true;
  return save();
}

// Removes the parts of an entry from both places they can be: slots of their own and the `after`
// list of the main slot. Conflict copies in that list carry no SyncPart and stay.
void Run::drop_parts(const std::string& uid) {
  const auto it = partsOf_.find(uid);
  if (it != partsOf_.end()) {
    for (size_t i : it->second) slots_[i].item.reset();
    partsOf_.erase(it);
  }
  if (Slot* s = slot_of(uid)) {
    std::vector<std::unique_ptr<Item>> kept;
    for (auto& a : s->after) {
      const std::string* part = a->fetch_option(kPart);
      if (part == nullptr || *part != uid) kept.push_back(std::move(a));
    }
    s->after = std::move(kept);
  }
}

// Puts a server entry's items in place of what is here. items must not be empty: items[0] is the
// main item and the others become its parts. A known uid keeps its position in the calendar, a new
// one goes to the end.
void Run::place(const std::string& uid, std::vector<std::unique_ptr<Item>> items) {
  drop_parts(uid);
  Slot* s = slot_of(uid);
  if (s == nullptr) {
    mainOf_[uid] = slots_.size();
    slots_.push_back(Slot());
    s = &slots_.back();
  }
  s->item = std::move(items[0]);
  for (size_t i = 1; i < items.size(); i++) {
    items[i]->store_option(kPart, uid);
    s->after.push_back(std::move(items[i]));
  }
  calendarChanged_ = true;
}

// The emptied slot keeps its `after` list, so a conflict copy outlives the removal of its entry.
void Run::unplace(const std::string& uid) {
  drop_parts(uid);
  Slot* s = slot_of(uid);
  if (s == nullptr) return;
  s->item.reset();
  mainOf_.erase(uid);
  calendarChanged_ = true;
}

// Decides by comparing item_record of three versions. With base A: here A, server B takes B; here
// B, server B leaves the item alone; here B, server C takes C and keeps B as a conflict copy. With
// no item here the server's version is placed, even when the state shows it was deleted here.
void Run::apply_server_entry(const std::string& href, const std::string& etag,
                             const std::string& data) {
  std::vector<std::unique_ptr<Item>> items;
  std::string why;
  const auto known = uidOfHref_.find(href);
  if (!entry_items(data, items, why)) {
    // The version last seen stays the one noted, so that no write here goes
    // over this one unseen; it is asked for again at the next sync.
    note("the server's entry " + href + " cannot be shown here (" + why + "): left as it is");
    return;
  }
  std::string uid;
  if (known != uidOfHref_.end()) {
    uid = known->second;
  } else {
    uid = entry_uid(data);
    const auto taken = state_.entries.find(uid);
    // The entry's own UID is refused when empty, not writable, held by another address, or
    // starting with "sync-", the prefix of the uids made here.
    if (uid.empty() || !is_writable_uid(uid) || uid.compare(0, 5, "sync-") == 0 ||
        (taken != state_.entries.end() && taken->second.href != href))
      uid = uid_for_href(href);
  }
  if (!link_entry_items(items, uid)) {
    note("the server's entry " + href + " cannot be given a uid here: left as it is");
    return;
  }
  const std::string mapped = item_record(*items[0]);
  const auto entry = state_.entries.find(uid);
  Slot* local = slot_of(uid);
  if (local != nullptr) {
    const std::string now = item_record(*local->item);
    const bool unchanged_here = entry != state_.entries.end() && now == entry->second.base;
    if (now == mapped) {
      // Already as the server has it (an earlier sync cut short, or the
      // same change made on both sides).
      drop_parts(uid);
      for (size_t i = 1; i < items.size(); i++) {
        items[i]->store_option(kPart, uid);
        local->after.push_back(std::move(items[i]));
      }
      calendarChanged_ |= items.size() > 1;
    } else if (unchanged_here) {
      place(uid, std::move(items));
      report_.down++;
    } else {
      // Cloned before place() destroys the item. SyncKeep is dropped so that resolve_kept_copies
      // does not take the new copy as already chosen.
      std::unique_ptr<Item> copy = local->item->clone();
      copy->store_option(kConflict, uid);
      copy->remove_option(kKeep);
      note(summary(*copy) + " was changed here and on the server: the server's version is in "
           "place, this one beside it as a conflict copy");
      place(uid, std::move(items));
      slot_of(uid)->after.push_back(std::move(copy));
      report_.conflicts++;
    }
  } else {
    if (entry != state_.entries.end())
      note(summary(*items[0]) + " was deleted here but changed on the server: it is kept");
    place(uid, std::move(items));
    report_.down++;
  }
  // From here on the entry counts as in step: base is what send_local compares with to find local
  // changes, server is the text send_change edits.
  SyncEntry& e = state_.entries[uid];
  e.uid = uid;
  e.href = href;
  e.etag = etag;
  e.base = mapped;
  e.server = data;
  uidOfHref_[href] = uid;
}

// An entry unchanged here goes with its parts. One changed here stays and loses its state entry,
// so send_local finds it without one and sends it as new. An address not known here is ignored.
void Run::apply_server_removal(const std::string& href) {
  const auto known = uidOfHref_.find(href);
  if (known == uidOfHref_.end()) return;
  const std::string uid = known->second;
  uidOfHref_.erase(known);
  const auto entry = state_.entries.find(uid);
  Slot* local = slot_of(uid);
  if (local != nullptr && entry != state_.entries.end() &&
      item_record(*local->item) != entry->second.base) {
    note(summary(*local->item) + " was deleted on the server but changed here: it is sent again");
  } else if (local != nullptr) {
    unplace(uid);
    report_.down++;
  }
  if (entry != state_.entries.end()) state_.entries.erase(entry);
}

bool Run::read_server() {
  std::vector<EntryVersion> listed;
  std::vector<std::string> removed;
  std::string next_token;
  std::string error;
  bool full = true;
  if (!state_.token.empty()) {
    switch (dav_.sync_collection(config_.url, state_.token, listed, removed, next_token, error)) {
      case DavClient::SyncAnswer::kDone:
        full = false;
        break;
      case DavClient::SyncAnswer::kTokenInvalid:
        note("the server no longer knew the last sync point: every entry was compared");
        break;
      default:
        return fail(error);
    }
  }
  if (full) {
    next_token.clear();
    switch (dav_.sync_collection(config_.url, "", listed, removed, next_token, error)) {
      case DavClient::SyncAnswer::kDone:
        break;
      // Without sync-collection the plain listing serves. It gives no token, so the next run makes
      // a full comparison again.
      case DavClient::SyncAnswer::kUnsupported:
      case DavClient::SyncAnswer::kTokenInvalid:
        next_token.clear();
        if (!dav_.list(config_.url, listed, error)) return fail(error);
        break;
      default:
        return fail(error);
    }
    // A full listing names what exists, not what was deleted, so known addresses missing from it
    // are taken as removed.
    std::set<std::string> present;
    for (const EntryVersion& v : listed) present.insert(v.href);
    for (const auto& e : state_.entries)
      if (present.count(e.second.href) == 0) removed.push_back(e.second.href);
  }
  std::vector<std::string> wanted;
  for (const EntryVersion& v : listed) {
    const auto known = uidOfHref_.find(v.href);
    // An entry whose etag matches is not fetched again, which also spares those sent from here
    // with their new etag noted. An entry listed without an etag is fetched each time.
    if (known != uidOfHref_.end() && !v.etag.empty() &&
        state_.entries[known->second].etag == v.etag)
      continue;
    wanted.push_back(v.href);
  }
  // 600 addresses make three requests of 250, 250 and 100.
  for (size_t from = 0; from < wanted.size(); from += kBatch) {
    const std::vector<std::string> batch(
        wanted.begin() + static_cast<std::ptrdiff_t>(from),
        wanted.begin() + static_cast<std::ptrdiff_t>(std::min(wanted.size(), from + kBatch)));
    std::vector<EntryData> got;
    if (!dav_.multiget(config_.url, batch, got, error)) return fail(error);
    std::set<std::string> answered;
    for (const EntryData& d : got) {
      answered.insert(d.href);
      apply_server_entry(d.href, d.etag, d.data);
    }
    // An address asked for but missing from the answer is treated as removed.
    for (const std::string& h : batch)
      if (answered.count(h) == 0) apply_server_removal(h);
    // A state saved here still holds the old token, so a sync cut short now is told of the same
    // changes again; entries already applied are skipped by their etag.
    if (!checkpoint(false)) return false;
  }
  for (const std::string& h : removed) apply_server_removal(h);
  // Moved forward only after the changes and removals are applied; earlier, a run cut short would
  // lose those left.
  state_.token = next_token;
  return save();
}

// Runs after read_server, whose closing save() gave conflict copies slots of their own; those
// still in an `after` list would be missed here.
void Run::resolve_kept_copies() {
  for (size_t i = 0; i < slots_.size(); i++) {
    Item* copy = slots_[i].item.get();
    if (copy == nullptr || copy->fetch_option(kKeep) == nullptr) continue;
    const std::string* of = copy->fetch_option(kConflict);
    if (of == nullptr) continue;
    const std::string uid = *of;
    Slot* original = slot_of(uid);
    std::unique_ptr<Item> kept = copy->clone();
    kept->remove_option(kConflict);
    kept->remove_option(kKeep);
    calendarChanged_ = true;
    Slot* sent = original == nullptr ? slot_of(copy->uid()) : nullptr;
    // The copy takes the entry's slot under the entry's uid. Where its record differs from base,
    // send_local then sends it as a change.
    if (original != nullptr && set_item_uid(*kept, uid)) {
      original->item = std::move(kept);
      slots_[i].item.reset();
    } else if (sent != nullptr && sent != &slots_[i]) {
      // An earlier sync sent the copy as an entry of its own and was cut
      // short before it could note that here: the entry has just come
      // back from the server under the copy's uid. The copy's contents take
      // its place; two items must never share a uid.
      copy->remove_option(kConflict);
      copy->remove_option(kKeep);
      sent->item = std::move(slots_[i].item);
    } else {
      // The entry it conflicted with is gone: the copy becomes an entry.
      copy->remove_option(kConflict);
      copy->remove_option(kKeep);
      // Without SyncConflict the item is no longer local; indexing it here lets this run send it,
      // as take_items did not list it.
      mainOf_[copy->uid()] = i;
    }
  }
}

// Brings in the server's present version after a refused write; apply_server_entry then settles a
// difference, if need be with a conflict copy. A missing entry returns true with gone set; false
// is left for failures that end the sync.
bool Run::refetch(const std::string& href, bool& gone) {
  EntryData d;
  std::string error;
  gone = false;
  switch (dav_.get(config_.url, href, d, error)) {
    case WriteResult::kDone:
      apply_server_entry(href, d.etag, d.data);
      return true;
    case WriteResult::kGone:
      gone = true;
      return true;
    default:
      return fail(error);
  }
}

// The days of the series `uid` changed here that went up inside its entry
// are parts of it from now on, as those that came from the server.
void Run::joined(const std::string& uid, const std::vector<Item*>& joining) {
  for (Item* item : joining) {
    const auto main = mainOf_.find(item->uid());
    if (main == mainOf_.end() || slots_[main->second].item.get() != item) continue;
    // From now on is_sync_local holds for it, so the next run does not send it as an entry of its
    // own.
    item->store_option(kPart, uid);
    partsOf_[uid].push_back(main->second);
    mainOf_.erase(main);
    calendarChanged_ = true;
  }
}

// Returns false only when the sync must stop. An entry that cannot be written or is refused is
// noted and the run goes on, leaving it out of the state so that the next sync tries again.
bool Run::send_new(const std::string& uid, const std::vector<Item*>& joining) {
  Slot* s = slot_of(uid);
  std::string text, error;
  const std::vector<const Item*> beside(joining.begin(), joining.end());
  if (!entry_text(*s->item, text, error, beside)) {
    note(summary(*s->item) + " cannot be sent: " + error);
    return true;
  }
  const std::string base = url_path(config_.url);
  std::string href = decode_path(base) + name_for_uid(uid) + ".ics";
  // Four addresses are tried for uid u1: u1.ics, u1-1.ics, u1-2.ics and u1-3.ics.
  for (int attempt = 0; attempt < 4; attempt++) {
    std::string etag;
    switch (dav_.put(config_.url, href, text, "", etag, error)) {
      case WriteResult::kDone: {
        SyncEntry& e = state_.entries[uid];
        e = {uid, href, etag, item_record(*slot_of(uid)->item), text};
        uidOfHref_[href] = uid;
        joined(uid, joining);
        report_.up++;
        return true;
      }
      case WriteResult::kPreconditionFailed: {
        // Something is there already: this entry itself, sent by a sync
        // that was cut short before it noted it, or another one.
        EntryData d;
        const WriteResult got = dav_.get(config_.url, href, d, error);
        if (got == WriteResult::kError) return fail(error);
        // Only an entry with the same uid is taken as this one; when it is another's, or has
        // vanished meanwhile, the next name is tried.
        if (got == WriteResult::kDone && entry_uid(d.data) == uid) {
          apply_server_entry(href, d.etag, d.data);
          return true;
        }
        href = decode_path(base) + name_for_uid(uid) + "-" + std::to_string(attempt + 1) + ".ics";
        break;
      }
      case WriteResult::kGone:
        return fail("the server " + url_host(config_.url) + " has no collection at " + base);
      default:
        if (http_.unreachable) return fail(error);
        note(summary(*s->item) + " was refused by the server: " + error);
        return true;
    }
  }
  note(summary(*s->item) + " cannot be sent: the server has other entries at its address");
  return true;
}

std::vector<const Item*> Run::parts_here(const std::string& uid) {
  std::vector<const Item*> out;
  const auto it = partsOf_.find(uid);
  if (it != partsOf_.end())
    for (size_t i : it->second)
      if (slots_[i].item != nullptr) out.push_back(slots_[i].item.get());
  if (Slot* s = slot_of(uid))
    for (const auto& a : s->after) {
      const std::string* part = a->fetch_option(kPart);
      if (part != nullptr && *part == uid) out.push_back(a.get());
    }
  return out;
}

// What became here of the changed occurrences of the series `uid` as the
// server had them when last seen: the days of those deleted here, and those
// changed here, each with the server's version. The server's versions are
// kept in `held`.
void Run::occurrence_edits(const std::string& uid, OccurrenceEdits& edits,
                           std::vector<std::unique_ptr<Item>>& held) {
  // edits points into held, so held must live as long as edits is used.
  edits = OccurrenceEdits();
  held.clear();
  const auto e = state_.entries.find(uid);
  // A quick text test: without RECURRENCE-ID the server's entry has no changed occurrences and
  // need not be parsed.
  if (e == state_.entries.end() || e->second.server.find("RECURRENCE-ID") == std::string::npos)
    return;
  std::string why;
  if (!entry_items(e->second.server, held, why) || !link_entry_items(held, uid)) {
    held.clear();
    return;
  }
  const std::vector<const Item*> here = parts_here(uid);
  // held[0] is the series itself. The count is fixed beforehand because the loop appends local
  // versions to held; growth moves the unique_ptrs but not the items, so pointers already in edits
  // stay valid.
  const size_t count = held.size();
  for (size_t k = 1; k < count; k++) {
    SeriesLink link;
    if (!series_link(*held[k], link) || link.uid != uid) continue;
    const Item* mine = nullptr;
    for (const Item* part : here) {
      SeriesLink l;
      if (series_link(*part, l) && l.date == link.date) mine = part;
    }
    // The server has a changed occurrence for this day and nothing here stands for it: it was
    // deleted here.
    if (mine == nullptr) {
      edits.dropped.push_back(link.date);
      continue;
    }
    // Compared as the server's text gives it: under its uid, without the
    // option that marks it a part here.
    std::unique_ptr<Item> as_sent = mine->clone();
    as_sent->remove_option(kPart);
    if (!set_item_uid(*as_sent, held[k]->uid())) continue;
    if (item_record(*as_sent) == item_record(*held[k])) continue;
    edits.edited.push_back({held[k].get(), as_sent.get()});
    held.push_back(std::move(as_sent));
  }
}

// First tries to work the local change into the server's own text with merge_edit; only when that
// fails, or base cannot be read back, is the whole entry written anew by entry_text.
bool Run::send_change(const std::string& uid, const std::vector<Item*>& joining) {
  SyncEntry& e = state_.entries[uid];
  Slot* s = slot_of(uid);
  std::unique_ptr<Item> before = item_from_record(e.base, s->item->as_notice() != nullptr);
  std::string text, error;
  OccurrenceEdits edits;
  std::vector<std::unique_ptr<Item>> held;
  occurrence_edits(uid, edits, held);
  edits.added.assign(joining.begin(), joining.end());
  const std::vector<const Item*>& added = edits.added;
  if (before == nullptr || !merge_edit(e.server, *before, *s->item, text, error, &edits)) {
    // The whole entry written from here: its changed occurrences go with
    // it, as the parts of it that they are.
    std::vector<std::unique_ptr<Item>> copies;
    std::vector<const Item*> beside;
    for (const Item* part : parts_here(uid)) {
      // Clones are altered, so the items here keep SyncPart; copies owns them while beside points
      // to them.
      copies.push_back(part->clone());
      copies.back()->remove_option(kPart);
      SeriesLink link;
      if (series_link(*part, link)) set_series_link(*copies.back(), uid, link.date);
      beside.push_back(copies.back().get());
    }
    beside.insert(beside.end(), added.begin(), added.end());
    if (!entry_text(*s->item, text, error, beside)) {
      note(summary(*s->item) + " cannot be sent: " + error);
      return true;
    }
  }
  std::string etag;
  // Copied because refetch and the erase below can change or destroy the entry e refers to.
  const std::string href = e.href;
  switch (dav_.put(config_.url, href, text, e.etag.empty() ? "*" : e.etag, etag, error)) {
    case WriteResult::kDone:
      e.etag = etag;
      e.base = item_record(*s->item);
      e.server = text;
      joined(uid, joining);
      report_.up++;
      return true;
    case WriteResult::kPreconditionFailed:
    case WriteResult::kGone: {
      bool gone = false;
      // The server's version moved on. Unless it is gone, refetch applies it, and a local change
      // that differs from it becomes a conflict copy.
      if (!refetch(href, gone)) return false;
      if (gone) {
        // Deleted on the server meanwhile: sent again as a new entry.
        uidOfHref_.erase(href);
        state_.entries.erase(uid);
        note(summary(*s->item) + " was deleted on the server but changed here: it is sent again");
        return send_new(uid, joining);
      }
      return true;
    }
    default:
      if (http_.unreachable) return fail(error);
      note(summary(*s->item) + " was refused by the server: " + error);
      return true;
  }
}

bool Run::send_removal(const std::string& uid) {
  // A copy, since e.href is still needed after the entry is erased.
  const SyncEntry e = state_.entries[uid];
  std::string error;
  switch (dav_.remove(config_.url, e.href, e.etag, error)) {
    case WriteResult::kDone:
      report_.up++;
      [[fallthrough]];
    case WriteResult::kGone:
      state_.entries.erase(uid);
      uidOfHref_.erase(e.href);
      // What the entry could not hold in one item goes with it.
      if (partsOf_.count(uid) != 0) {
        drop_parts(uid);
        calendarChanged_ = true;
      }
      return true;
    // Changed on the server since last seen: the deletion is given up and refetch brings the entry
    // back with its new contents.
    case WriteResult::kPreconditionFailed: {
      bool gone = false;
      if (!refetch(e.href, gone)) return false;
      if (gone) {
        state_.entries.erase(uid);
        uidOfHref_.erase(e.href);
      }
      return true;
    }
    default:
      if (http_.unreachable) return fail(error);
      note("an entry deleted here could not be deleted on the server: " + error);
      return true;
  }
}

// Sorts entries by comparing slots with the state: no state entry is fresh, a differing record or
// occurrence is changed, no slot is gone. Then sends removals, changes and new entries in that
// order.
bool Run::send_local() {
  resolve_kept_copies();
  std::vector<std::string> fresh, changed, gone;
  for (const auto& m : mainOf_) {
    const Slot& s = slots_[m.second];
    if (s.item == nullptr) continue;
    const auto e = state_.entries.find(m.first);
    if (e == state_.entries.end()) {
      fresh.push_back(m.first);
      continue;
    }
    OccurrenceEdits edits;
    std::vector<std::unique_ptr<Item>> held;
    occurrence_edits(m.first, edits, held);
    if (item_record(*s.item) != e->second.base || !edits.dropped.empty() || !edits.edited.empty())
      changed.push_back(m.first);
  }
  // A day of a series changed here goes up inside the series' entry, as
  // other programs write it, when the series is in this calendar and its
  // rule gives the day (and no other changed day holds that day); any other
  // goes up as an entry of its own.
  std::map<std::string, std::vector<Item*>> joining;
  std::vector<std::string> alone;
  for (const std::string& uid : fresh) {
    Item* item = slots_[mainOf_[uid]].item.get();
    SeriesLink link;
    Slot* series = series_link(*item, link) ? slot_of(link.uid) : nullptr;
    Date day;
    // An item goes alone unless it names a series that has an item here other than itself and
    // in_series_entry gives its day.
    if (series == nullptr || series->item == nullptr || series->item.get() == item ||
        !in_series_entry(*item, *series->item, day)) {
      alone.push_back(uid);
      continue;
    }
    bool taken = false;
    for (const Item* part : parts_here(link.uid)) {
      SeriesLink l;
      taken |= series_link(*part, l) && l.date == day;
    }
    for (const Item* other : joining[link.uid]) {
      SeriesLink l;
      taken |= series_link(*other, l) && l.date == day;
    }
    if (taken) {
      alone.push_back(uid);
      continue;
    }
    joining[link.uid].push_back(item);
    // The series itself may be unchanged; it must still be sent for the new day to go up. A series
    // that is itself new takes the day along in send_new.
    if (state_.entries.count(link.uid) != 0 &&
        std::find(changed.begin(), changed.end(), link.uid) == changed.end())
      changed.push_back(link.uid);
  }
  fresh = alone;
  for (const auto& e : state_.entries)
    if (slot_of(e.first) == nullptr) gone.push_back(e.first);
  for (const std::string& uid : gone) {
    if (!send_removal(uid) || !checkpoint(false)) return false;
  }
  for (const std::string& uid : changed) {
    // The lists were made before sending began, and earlier sends can add or drop entries, so each
    // uid is looked up again.
    if (slot_of(uid) == nullptr || state_.entries.count(uid) == 0) continue;
    if (!send_change(uid, joining[uid]) || !checkpoint(false)) return false;
  }
  for (const std::string& uid : fresh) {
    if (slot_of(uid) == nullptr || state_.entries.count(uid) != 0) continue;
    if (!send_new(uid, joining[uid]) || !checkpoint(false)) return false;
  }
  return true;
}

bool Run::run() {
  for (const auto& e : state_.entries) uidOfHref_[e.second.href] = e.first;
  take_items();
  // Local changes go up only after the server's are in, so conflicts are found here first. A
  // failed read skips sending.
  const bool ok = read_server() && send_local();
  // Whatever happened, what was done is kept.
  const bool saved = save();
  // save() took the items out again; without this the calendar object would be left empty.
  if (itemsOut_) put_items_back();
  return ok && saved;
}

}  // namespace

bool sync_flag(const std::string& text) {
  return text == "1" || text == "yes" || text == "true";
}

bool sync_timeout(const std::string& text, long& seconds, std::string& error) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // Refuses empty text, trailing characters as in "30s", and numbers out of range; a number too
  // large for long comes back as LONG_MAX and fails too. seconds is not touched then.
  if (end == text.c_str() || *end != '\0' || v < 1 || v > 3600) {
    error = "SyncTimeout must be a number of seconds from 1 to 3600";
    return false;
  }
  seconds = v;
  return true;
}

bool is_sync_local(const Item& item) {
  return item.fetch_option(kConflict) != nullptr || item.fetch_option(kPart) != nullptr;
}

bool connection_config(const Calendar& calendar, SyncConfig& config, std::string& error) {
  config = SyncConfig();
  if (const std::string* user = calendar.option("SyncUser")) config.user = *user;
  if (const std::string* ca = calendar.option("SyncCaFile")) config.ca_file = *ca;
  const std::string* allow = calendar.option("SyncAllowHttp");
  config.allow_http = allow != nullptr && sync_flag(*allow);
  if (const std::string* t = calendar.option("SyncTimeout"))
    return sync_timeout(*t, config.timeout, error);
  return true;
}

bool sync_config(const Calendar& calendar, SyncConfig& config, std::string& error) {
  const std::string* url = calendar.option("SyncUrl");
  if (url == nullptr || url->empty()) {
    config = SyncConfig();
    error = "the calendar is not bound to a server collection (no SyncUrl option)";
    return false;
  }
  if (!connection_config(calendar, config, error)) return false;
  config.url = normal_url(*url);
  if (config.url.back() != '/') config.url += '/';
  return true;
}

bool http_settings(const SyncConfig& config, HttpSettings& settings, std::string& error) {
  settings = HttpSettings();
  settings.user = config.user;
  settings.ca_file = config.ca_file;
  settings.allow_plain_http = config.allow_http;
  settings.timeout_seconds = config.timeout;
  if (!check_url(config.url, settings, error)) return false;
  if (config.user.empty()) return true;
  // The desktop's keyring first; the netrc file where it holds nothing or
  // none runs.
  if (secret_lookup(url_host(config.url), config.user, settings.password)) return true;
  const std::string path = netrc_path();
  switch (netrc_password(path, url_host(config.url), config.user, settings.password, error)) {
    case Lookup::kFound:
    case Lookup::kNotFound:  // the server may want none; it says so if it does
      return true;
    default:
      return false;
  }
}

bool sync_file(const std::string& path, HttpClient* client, SyncReport& report) {
  report = SyncReport();
  CalFile file(false, path.c_str());
  if (!file.load()) {
    report.error = "could not read the calendar " + path + ": " + storage_message();
    return false;
  }
  SyncConfig config;
  if (!sync_config(*file.calendar(), config, report.error)) return false;
  if (file.calendar()->read_only()) {
    report.error = "the calendar file " + path + " is read-only: it cannot be synced";
    return false;
  }
  std::unique_ptr<HttpClient> own;
  if (client == nullptr) {
    HttpSettings settings;
    if (!http_settings(config, settings, report.error)) return false;
    own = make_sync_client(settings, report.error);
    if (own == nullptr) return false;
    client = own.get();
  }
  const std::string state_file = state_path(path);
  SyncState state;
  if (!read_state(state_file, state, report.error)) return false;
  if (state.url != config.url) {
    // A new binding: what was known of another collection says nothing
    // here. Entries already on both sides are matched by their UID.
    state = SyncState();
    // With an empty state, an equal item on both sides is just noted, while differing ones under
    // one uid yield a conflict copy.
    state.url = config.url;
  }
  TrackingClient http(*client);
  Run run(file, state_file, state, config, http, report);
  bool ok = run.run();
  state.when = static_cast<long long>(std::time(nullptr));
  // sync_status splits this text again, so both prefixes must match there.
  state.status = ok ? "synced" : (report.offline ? "offline: " : "error: ") + report.error;
  std::string error;
  if (!write_state(state_file, state, error) && ok) {
    report.error = error;
    ok = false;
  }
  report.requests = http.requests();
  return ok;
}

// Works from the files alone, without asking the server. pending counts items new or changed here
// plus state entries whose item is gone.
bool sync_status(const std::string& path, SyncStatus& status, std::string& error) {
  status = SyncStatus();
  CalFile file(false, path.c_str());
  if (!file.load()) {
    error = "could not read the calendar " + path + ": " + storage_message();
    return false;
  }
  SyncState state;
  if (!read_state(state_path(path), state, error)) return false;
  Calendar& cal = *file.calendar();
  std::set<std::string> here;
  // A subscription's copy has nothing to send.
  const std::string* feed = cal.option("SubscriptionUrl");
  const int count = feed != nullptr && !feed->empty() ? 0 : cal.item_count();
  for (int i = 0; i < count; i++) {
    Item& item = *cal.item_at(i);
    if (item.fetch_option(kConflict) != nullptr) status.conflicts++;
    if (is_sync_local(item)) continue;
    here.insert(item.uid());
    const auto e = state.entries.find(item.uid());
    if (e == state.entries.end() || item_record(item) != e->second.base) status.pending++;
  }
  for (const auto& e : state.entries)
    if (here.count(e.first) == 0) status.pending++;
  status.when = state.when;
  const std::string& s = state.status;
  // 9 and 7 are the lengths of the prefixes: "offline: timed out" gives state offline and reason
  // "timed out".
  if (s.compare(0, 9, "offline: ") == 0) {
    status.state = "offline";
    status.reason = s.substr(9);
  } else if (s.compare(0, 7, "error: ") == 0) {
    status.state = "error";
    status.reason = s.substr(7);
  } else {
    // An empty status means no sync has ended yet, which shows as pending even with nothing to
    // send.
    status.state = status.pending > 0 || s.empty() ? "pending" : "synced";
  }
  return true;
}

bool discover_calendars(const SyncConfig& config, std::vector<CalendarInfo>& out,
                        std::string& error) {
  out.clear();
  HttpSettings settings;
  if (!http_settings(config, settings, error)) return false;
  std::unique_ptr<HttpClient> http = make_sync_client(settings, error);
  if (http == nullptr) return false;
  DavClient dav(*http, config.user);
  return dav.discover(config.url, out, error);
}

}  // namespace sync
}  // namespace vost
