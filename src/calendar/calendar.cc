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
  includes_.clear();
  hidden_.clear();
  options_.reset(new OptionMap);
  readOnly_ = false;
}

void Calendar::add_item(std::unique_ptr<Item> item) {
  VOST_CHECK(item != nullptr, kModule);
  items_.push_back(std::move(item));
}

std::unique_ptr<Item> Calendar::remove_item(const Item* item) {
  for (size_t i = 0; i < items_.size(); i++) {
    if (items_[i].get() != item) continue;
    std::unique_ptr<Item> taken = std::move(items_[i]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
    index_.invalidate();
    return taken;
  }
  return nullptr;
}

std::unique_ptr<Item> Calendar::replace_item(const Item* item,
                                             std::unique_ptr<Item> replacement) {
  VOST_CHECK(replacement != nullptr, kModule);
  for (std::unique_ptr<Item>& entry : items_) {
    if (entry.get() != item) continue;
    std::unique_ptr<Item> taken = std::move(entry);
    entry = std::move(replacement);
    index_.invalidate();
    return taken;
  }
  return nullptr;
}

Item* Calendar::item_at(int i) const {
  VOST_CHECK(i >= 0, kModule);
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
