// A SmallIntSet holds a set of integers from 0 to 31 in one word: chosen
// weekdays (1..7), month days (1..31) and months (1..12) of repetition rules.
#ifndef VOST_CALENDAR_SMALLINTSET_H_
#define VOST_CALENDAR_SMALLINTSET_H_

#include <cstdint>

namespace vost {

class SmallIntSet {
 public:
  SmallIntSet() : bits_(0) {}

  void clear() { bits_ = 0; }
  // Values outside 0..31, negative ones included, are ignored.
  void insert(int i) {
    if (static_cast<unsigned>(i) < 32u) bits_ |= uint32_t{1} << i;
  }
  void remove(int i) {
    if (static_cast<unsigned>(i) < 32u) bits_ &= ~(uint32_t{1} << i);
  }
  // Asked only for i in 0..31; anything else is not a member.
  bool contains(int i) const {
    return static_cast<unsigned>(i) < 32u && ((bits_ >> i) & 1u) != 0;
  }
  int size() const;
  bool empty() const { return bits_ == 0; }
  uint32_t bits() const { return bits_; }

  bool operator==(SmallIntSet o) const { return bits_ == o.bits_; }
  bool operator!=(SmallIntSet o) const { return bits_ != o.bits_; }

 private:
  uint32_t bits_;
};

inline int SmallIntSet::size() const {
  uint32_t b = bits_;
  int n = 0;
  while (b != 0) {
    b &= b - 1;
    n++;
  }
  return n;
}

}  // namespace vost

#endif  // VOST_CALENDAR_SMALLINTSET_H_
