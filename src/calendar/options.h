// An OptionMap maps option names to option values, both byte strings: the
// preferences of a calendar, the free-form options of an item, and the
// built-in defaults. It and the hidden-uid set share one open-addressed
// string table: while small, the double-hashing scheme whose slot order is
// visible in files; once it outgrows that, a table that stays fast at any
// size.
#ifndef VOST_CALENDAR_OPTIONS_H_
#define VOST_CALENDAR_OPTIONS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "calendar/arrays.h"

namespace vost {

// The hash of the table: bytes before the first NUL, taken as signed
// values, folded into 28 bits. "" hashes to 0, "a" to 97, "ab" to 1650.
uint32_t string_hash(std::string_view s);

// The large table's hash: every byte of s (NULs too) mixed into all 64 bits.
uint64_t large_string_hash(std::string_view s);

// The common table of string keys, with a value per key when `with_values`.
// Iteration visits the full slots in ascending slot order.
//
// Up to kSmallSlots slots the table is the small one that calendar files
// have always been written from: home slots from string_hash, steps by a
// prime, growth only when the table is full and shrinking when fewer than a
// third of its slots are full, so that a calendar hiding a few uids writes
// its Hide lines in the order it always did. That scheme is sound only while
// small: string_hash never sets bits 28 and 29, so only the first quarter of
// a table can hold home slots, and a full table probes every slot. A table
// that needs more slots turns large: a 64-bit hash over every byte, linear
// probing, growth before half the slots are in use (deleted ones counted),
// shrinking below an eighth, so that a lookup costs the same whether the
// table holds ten keys or a million. It turns small again once a rehash
// fits the small size.
class StringTable {
 public:
  enum SlotState : unsigned char { kEmpty = 0, kFull = 1, kDeleted = 2 };
  static constexpr int kSmallSlots = 16;

  // `capacity`: the table gets the smallest power of two above it (a large
  // table, the smallest above twice the capacity).
  StringTable(int capacity, bool with_values);
  StringTable(const StringTable&) = delete;
  StringTable& operator=(const StringTable&) = delete;

  int count() const { return count_; }
  int deletecount() const { return deletecount_; }
  int tsize() const { return tsize_; }
  int slot_bits() const { return slotBits_; }
  bool large() const { return large_; }

  // The slot that holds `key`, or the empty slot where it would go.
  int find(std::string_view key) const;
  bool is_full(int slot) const { return typ_[slot] == kFull; }
  const std::string& key_at(int slot) const { return key_[slot]; }
  std::string& value_at(int slot) { return value_[slot]; }
  const std::string& value_at(int slot) const { return value_[slot]; }

  // Puts `key` (and `value`) into the empty slot `slot` that find answered.
  void fill(int slot, std::string_view key, std::string_view value);
  // Marks the full slot `slot` deleted; may shrink the table.
  void erase(int slot);
  // Empties every slot and keeps the size.
  void clear();

 private:
  void create(int capacity);
  void rehash();

  int count_;
  int deletecount_;
  int tsize_;
  int mask_;
  int slotBits_;
  bool with_values_;
  bool large_;
  std::unique_ptr<unsigned char[]> typ_;
  std::unique_ptr<uint64_t[]> mark_;  // large tables only (options.cc)
  std::unique_ptr<std::string[]> key_;
  std::unique_ptr<std::string[]> value_;
};

class OptionMap {
 public:
  OptionMap() : rep_(1, true) {}
  OptionMap(const OptionMap&) = delete;
  OptionMap& operator=(const OptionMap&) = delete;

  // The value stored under `name`, or null. The pointer stays valid until
  // the map next changes.
  const std::string* fetch(std::string_view name) const;
  // Sets `name` to a copy of `value`, replacing any earlier value.
  void store(std::string_view name, std::string_view value);
  // Drops `name`; an absent name is ignored.
  void remove(std::string_view name);
  // Appends one line per option, sorted by name in unsigned byte order:
  // the name as it stands, " [", the escaped value and "]\n".
  void write(CharArray& out) const;

  int count() const { return rep_.count(); }
  const StringTable& table() const { return rep_; }

  // Calls f(name, value) for every entry in slot order.
  template <typename F>
  void for_each(F f) const {
    for (int i = 0; i < rep_.tsize(); i++)
      if (rep_.is_full(i)) f(rep_.key_at(i), rep_.value_at(i));
  }

 private:
  StringTable rep_;
};

// The built-in defaults that a calendar falls back on, filled on first use
// and never changed afterwards.
const OptionMap& DefaultOptions();

}  // namespace vost

#endif  // VOST_CALENDAR_OPTIONS_H_
