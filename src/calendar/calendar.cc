/*
 * Holds the item list and the include, hidden-uid and option data of a calendar. Each item carries
 * its own index in place_, so removal and replacement reach it without a search. A removal only
 * leaves a null entry and counts a hole; item_count closes the list up before positions are used,
 * so code here that walks items_ directly has to expect nulls.
 */
#include "calendar/calendar.h"

#include <vector>

#include "base/check.h"

namespace vost {

namespace {
constexpr char kModule[] = "calendar";
}  // namespace

Calendar::Calendar()
    : readOnly_(false), options_(new OptionMap), major_(2), minor_(0) {
  DefaultOptions();
}

Calendar::~Calendar() = default;

void Calendar::clear() {
  items_.clear();
  index_.invalidate();
  holes_ = 0;
  includes_.clear();
  hidden_.clear();
  options_.reset(new OptionMap);
  readOnly_ = false;
}

void Calendar::add_item(std::unique_ptr<Item> item) {
  VOST_CHECK(item != nullptr, kModule);
  // Pending holes count towards this index; close_up renumbers the item later if it has to move.
  item->place_ = items_.size();
  items_.push_back(std::move(item));
}

std::unique_ptr<Item> Calendar::remove_item(const Item* item) {
  if (item == nullptr) return nullptr;
  const size_t place = item->place_;
  // The place alone proves nothing: an item of another calendar, or one already removed, can carry
  // an index that is in range here. Only the pointer comparison decides. The item must still be
  // alive, as its place_ is read first.
  if (place >= items_.size() || items_[place].get() != item) return nullptr;
  holes_++;
  index_.invalidate();
  return std::move(items_[place]);
}

void Calendar::close_up() const {
  size_t kept = 0;
  for (size_t i = 0; i < items_.size(); i++) {
    if (!items_[i]) continue;
    // With entries A, null, C, the item C gets place_ 1 and moves to slot 1, and the resize then
    // cuts the list to 2. Moving an entry without updating place_ would make later removals miss
    // it.
    if (kept != i) {
      items_[i]->place_ = kept;
      items_[kept] = std::move(items_[i]);
    }
    kept++;
  }
  items_.resize(kept);
  holes_ = 0;
}

std::unique_ptr<Item> Calendar::replace_item(const Item* item,
                                             std::unique_ptr<Item> replacement) {
  VOST_CHECK(replacement != nullptr, kModule);
  if (item == nullptr) return nullptr;
  const size_t place = item->place_;
  if (place >= items_.size() || items_[place].get() != item) return nullptr;
  std::unique_ptr<Item> taken = std::move(items_[place]);
  // The replacement takes over the same slot, so no hole arises and the places of the other items
  // stay right.
  replacement->place_ = place;
  items_[place] = std::move(replacement);
  index_.invalidate();
  return taken;
}

Item* Calendar::item_at(int i) const {
  VOST_CHECK(i >= 0, kModule);
  // item_count also closes up pending holes, so the entry returned below is never a removed one.
  VOST_CHECK(i < item_count(), kModule);
  return items_[static_cast<size_t>(i)].get();
}

void Calendar::add_include(std::string_view name) { includes_.emplace_back(name); }

void Calendar::remove_include(std::string_view name) {
  for (size_t i = 0; i < includes_.size(); i++) {
    if (includes_[i] != name) continue;
    includes_.erase(includes_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

const std::string& Calendar::include_at(int i) const {
  VOST_CHECK(i >= 0, kModule);
  VOST_CHECK(i < include_count(), kModule);
  return includes_[static_cast<size_t>(i)];
}

// The uids to drop are gathered first: removing from the set while walking
// it could shrink the table under the walk.
void Calendar::restrict_hidden(const UidSet& keep) {
  std::vector<std::string> gone;
  hidden_.for_each([&](const std::string& uid) {
    if (!keep.contains(uid)) gone.push_back(uid);
  });
  for (const std::string& uid : gone) hidden_.remove(uid);
}

const std::string* Calendar::option(std::string_view name) const {
  if (const std::string* own = options_->fetch(name)) return own;
  return DefaultOptions().fetch(name);
}

}  // namespace vost
