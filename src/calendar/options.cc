#include "calendar/options.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/check.h"
#include "calendar/lexer.h"

namespace vost {

namespace {

constexpr char kModule[] = "options";

const int kPrimes[13] = {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43};

struct DefaultOption {
  const char* name;
  const char* value;
};

const DefaultOption kDefaultOptions[] = {
    {"DefaultEarlyWarning", "1"},
    {"DefaultAlarms", "0 5 10 15"},
    {"DayviewTimeStart", "8"},
    {"DayviewTimeFinish", "18"},
    {"ItemWidth", "9"},
    {"NoticeHeight", "6"},
    {"AmPm", "1"},
    {"MondayFirst", "0"},
    {"AllowOverflow", "1"},
    {nullptr, nullptr},
};

}  // namespace

uint32_t string_hash(std::string_view s) {
  uint32_t h = 0;
  for (char ch : s) {
    if (ch == '\0') break;
    const int c = static_cast<signed char>(ch);
    h = (h << 4) + static_cast<uint32_t>(c);
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h ^ (g >> 24) ^ g;
  }
  return h;
}

uint64_t large_string_hash(std::string_view s) {
  // Eight bytes at a time, each word multiplied in and folded down, then a
  // finaliser that spreads every input bit over the whole word.
  constexpr uint64_t kMul = 0x9fb21c651e98df25ull;
  uint64_t h = 0x243f6a8885a308d3ull ^ (static_cast<uint64_t>(s.size()) * kMul);
  const char* p = s.data();
  size_t n = s.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

namespace {

// A large table's slot marks: 0 empty, 1 deleted, else the key's hash (moved
// off 0 and 1), so that a probe compares keys only when the hashes agree.
constexpr uint64_t kEmptyMark = 0, kDeletedMark = 1;
uint64_t slot_mark(std::string_view key) {
  const uint64_t h = large_string_hash(key);
  return h > kDeletedMark ? h : h + 2;
}

}  // namespace

StringTable::StringTable(int capacity, bool with_values)
    : with_values_(with_values) {
  create(capacity);
}

void StringTable::create(int capacity) {
  tsize_ = 1;
  slotBits_ = 0;
  while (tsize_ <= capacity) {
    tsize_ <<= 1;
    slotBits_++;
  }
  large_ = tsize_ > kSmallSlots;
  if (large_) {
    tsize_ <<= 1;
    slotBits_++;
  }
  mask_ = tsize_ - 1;
  count_ = 0;
  deletecount_ = 0;
  typ_.reset(new unsigned char[tsize_]());
  mark_.reset(large_ ? new uint64_t[tsize_]() : nullptr);
  key_.reset(new std::string[tsize_]);
  value_.reset(with_values_ ? new std::string[tsize_] : nullptr);
}

// Keys keep to their probe sequence and deleted slots are passed over, so a
// new key always lands in the empty slot that ends its sequence. Small: the
// home slot comes from the high bits of a 30-bit hash, the step from a
// prime chosen by the hash. Large: the home slot from the low bits of the
// 64-bit hash, the step 1; at most half the slots are in use, so the walk
// is short.
int StringTable::find(std::string_view key) const {
  if (large_) {
    const uint64_t mark = slot_mark(key);
    int index = static_cast<int>(mark & static_cast<uint64_t>(mask_));
    for (;;) {
      const uint64_t m = mark_[index];
      if (m == kEmptyMark) return index;
      if (m == mark && key_[index] == key) return index;
      index = (index + 1) & mask_;
    }
  }
  const uint32_t h = string_hash(key);
  int index = static_cast<int>((h & 0x3FFFFFFFu) >> (30 - slotBits_));
  if (typ_[index] == kEmpty) return index;
  if (typ_[index] == kFull && key_[index] == key) return index;
  const int step = kPrimes[h % 13];
  for (int examined = 1; examined <= tsize_; examined++) {
    index = (index + step) & mask_;
    if (typ_[index] == kEmpty) return index;
    if (typ_[index] == kFull && key_[index] == key) return index;
  }
  std::fprintf(stderr, "hash loop\n");
  std::fprintf(stderr, "   h1 = %d\n", static_cast<int>(h));
  std::fprintf(stderr, "   h2 = %d\n", step);
  std::fprintf(stderr, "   sz = %d\n", tsize_);
  std::fprintf(stderr, "   ct = %d\n", count_);
  std::fflush(stderr);
  check_failed("hash loop", kModule);
}

void StringTable::fill(int slot, std::string_view key, std::string_view value) {
  VOST_CHECK(typ_[slot] == kEmpty, kModule);
  typ_[slot] = kFull;
  if (large_) mark_[slot] = slot_mark(key);
  key_[slot].assign(key.data(), key.size());
  if (with_values_) value_[slot].assign(value.data(), value.size());
  count_++;
  const int used = count_ + deletecount_;
  if (large_ ? 2 * used > tsize_ : used >= tsize_) rehash();
}

void StringTable::erase(int slot) {
  VOST_CHECK(typ_[slot] == kFull, kModule);
  typ_[slot] = kDeleted;
  if (large_) mark_[slot] = kDeletedMark;
  std::string().swap(key_[slot]);
  if (with_values_) std::string().swap(value_[slot]);
  count_--;
  deletecount_++;
  if (large_ ? 8 * count_ < tsize_ : 3 * count_ < tsize_) rehash();
}

void StringTable::clear() {
  for (int i = 0; i < tsize_; i++) {
    typ_[i] = kEmpty;
    if (large_) mark_[i] = kEmptyMark;
    std::string().swap(key_[i]);
    if (with_values_) std::string().swap(value_[i]);
  }
  count_ = 0;
  deletecount_ = 0;
}

// Re-inserts the full entries in ascending old slot order into a table
// sized for the current count; deleted slots disappear.
void StringTable::rehash() {
  const int old_size = tsize_;
  std::unique_ptr<unsigned char[]> old_typ = std::move(typ_);
  std::unique_ptr<std::string[]> old_key = std::move(key_);
  std::unique_ptr<std::string[]> old_value = std::move(value_);
  const int count = count_;
  create(count);
  for (int i = 0; i < old_size; i++) {
    if (old_typ[i] != kFull) continue;
    const int slot = find(old_key[i]);
    typ_[slot] = kFull;
    key_[slot] = std::move(old_key[i]);
    if (large_) mark_[slot] = slot_mark(key_[slot]);
    if (with_values_) value_[slot] = std::move(old_value[i]);
    count_++;
  }
}

const std::string* OptionMap::fetch(std::string_view name) const {
  const int slot = rep_.find(name);
  return rep_.is_full(slot) ? &rep_.value_at(slot) : nullptr;
}

void OptionMap::store(std::string_view name, std::string_view value) {
  const int slot = rep_.find(name);
  if (rep_.is_full(slot)) {
    rep_.value_at(slot).assign(value.data(), value.size());
    return;
  }
  rep_.fill(slot, name, value);
}

void OptionMap::remove(std::string_view name) {
  const int slot = rep_.find(name);
  if (rep_.is_full(slot)) rep_.erase(slot);
}

void OptionMap::write(CharArray& out) const {
  std::vector<int> slots;
  slots.reserve(rep_.count());
  for (int i = 0; i < rep_.tsize(); i++)
    if (rep_.is_full(i)) slots.push_back(i);
  // std::string orders by unsigned byte value, a prefix first.
  std::sort(slots.begin(), slots.end(), [this](int a, int b) {
    return rep_.key_at(a) < rep_.key_at(b);
  });
  for (int slot : slots) {
    const std::string& name = rep_.key_at(slot);
    out.concat(name.data(), static_cast<int>(name.size()));
    out.concat(" [", 2);
    Lexer::write_escaped(out, rep_.value_at(slot));
    out.concat("]\n", 2);
  }
}

const OptionMap& DefaultOptions() {
  static const OptionMap* defaults = [] {
    OptionMap* map = new OptionMap;
    for (const DefaultOption* o = kDefaultOptions; o->name != nullptr; o++)
      map->store(o->name, o->value);
    return map;
  }();
  return *defaults;
}

}  // namespace vost
