// A SerialTable finds live objects by their serial, a number that only
// grows and is never given out twice (the item objects of the script
// interface): one flat table, so that registering the objects of a large
// file takes no allocation each.
#ifndef VOST_SCRIPT_SERIAL_TABLE_H_
#define VOST_SCRIPT_SERIAL_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vost {

// Open addressing with linear probing, at most half full. A multiplicative
// hash spreads the serials over the table: consecutive ones would otherwise
// stand in long runs that the serials of a later file read would probe
// through.
template <class T>
class SerialTable {
 public:
  // Room for `count` objects in all.
  void reserve(size_t count) {
    if (2 * count > slots_.size()) rehash(count);
  }
  // `serial` is not in the table; `object` is not null.
  void insert(uint64_t serial, T* object) {
    reserve(count_ + 1);
    place(Slot{serial, object});
    count_++;
  }
  T* find(uint64_t serial) const {
    if (count_ == 0) return nullptr;
    for (size_t i = home(serial); slots_[i].object != nullptr; i = next(i))
      if (slots_[i].serial == serial) return slots_[i].object;
    return nullptr;
  }
  void erase(uint64_t serial) {
    if (count_ == 0) return;
    size_t i = home(serial);
    while (slots_[i].object != nullptr && slots_[i].serial != serial) i = next(i);
    if (slots_[i].object == nullptr) return;
    // The entries after the hole move back into it unless their probe
    // starts after it, so that every probe still finds its entry.
    size_t hole = i;
    for (size_t j = next(i); slots_[j].object != nullptr; j = next(j)) {
      const size_t h = home(slots_[j].serial);
      const bool stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (!stays) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = Slot{};
    count_--;
  }
  size_t size() const { return count_; }
  // The live objects, in no particular order.
  std::vector<T*> objects() const {
    std::vector<T*> all;
    all.reserve(count_);
    for (const Slot& slot : slots_)
      if (slot.object != nullptr) all.push_back(slot.object);
    return all;
  }

 private:
  struct Slot {
    uint64_t serial = 0;
    T* object = nullptr;  // null: the slot is free
  };

  size_t home(uint64_t serial) const {
    return static_cast<size_t>((serial * 0x9e3779b97f4a7c15ull) >> shift_);
  }
  size_t next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void place(const Slot& slot) {
    size_t i = home(slot.serial);
    while (slots_[i].object != nullptr) i = next(i);
    slots_[i] = slot;
  }
  // A table of at least twice `count` slots (a power of two) with the
  // entries there are.
  void rehash(size_t count) {
    size_t size = 16;
    int bits = 4;
    while (size < 2 * count) {
      size *= 2;
      bits++;
    }
    std::vector<Slot> old(size);
    old.swap(slots_);
    shift_ = 64 - bits;
    for (const Slot& slot : old)
      if (slot.object != nullptr) place(slot);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
  int shift_ = 60;
};

}  // namespace vost

#endif  // VOST_SCRIPT_SERIAL_TABLE_H_
