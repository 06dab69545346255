// The one growable-array design that every list of the engine uses: an owned
// block of plain values that doubles its capacity as it fills and never
// shrinks. Elements are copied by assignment; the array never owns what a
// pointer element points to.
#ifndef VOST_CALENDAR_ARRAYS_H_
#define VOST_CALENDAR_ARRAYS_H_

#include "base/check.h"

namespace vost {

inline constexpr char kArraysModule[] = "arrays";

// `Module` names the source that declares the instance, for the bounds checks.
template <typename T, const char* Module>
class GrowArray {
 public:
  GrowArray() : data_(nullptr), capacity_(0), size_(0) {}
  explicit GrowArray(int capacity_hint)
      : data_(nullptr), capacity_(0), size_(0) {
    VOST_CHECK(capacity_hint >= 0, Module);
    if (capacity_hint > 0) {
      data_ = new T[capacity_hint];
      capacity_ = capacity_hint;
    }
  }
  GrowArray(const GrowArray& other) : data_(nullptr), capacity_(0), size_(0) {
    if (other.size_ > 0) {
      data_ = new T[other.size_];
      capacity_ = other.size_;
      for (int i = 0; i < other.size_; i++) data_[i] = other.data_[i];
      size_ = other.size_;
    }
  }
  GrowArray& operator=(const GrowArray& other) {
    if (this == &other) return *this;
    size_ = 0;
    resize(other.size_);
    for (int i = 0; i < other.size_; i++) data_[i] = other.data_[i];
    return *this;
  }
  ~GrowArray() {
    if (capacity_ > 0) delete[] data_;
  }

  int size() const { return size_; }
  int capacity() const { return capacity_; }

  T& operator[](int i) {
    VOST_CHECK(i >= 0, Module);
    VOST_CHECK(i < size_, Module);
    return data_[i];
  }
  const T& operator[](int i) const {
    VOST_CHECK(i >= 0, Module);
    VOST_CHECK(i < size_, Module);
    return data_[i];
  }
  T& last() { return (*this)[size_ - 1]; }
  const T& last() const { return (*this)[size_ - 1]; }

  // Direct access to the elements in use; null while nothing was allocated.
  T* data() { return data_; }
  const T* data() const { return data_; }

  void append(const T& value) {
    if (size_ >= capacity_) {
      const T copy = value;  // `value` may live in the block about to move
      resize(size_ + 1);
      data_[size_ - 1] = copy;
      return;
    }
    data_[size_++] = value;
  }
  void concat(const T* values, int n) {
    VOST_CHECK(n >= 0, Module);
    const int old = size_;
    resize(size_ + n);
    for (int i = 0; i < n; i++) data_[old + i] = values[i];
  }
  // Callers remove only from non-empty arrays.
  T remove_last() {
    if (size_ > 0) size_--;
    return data_[size_];
  }
  void clear() { size_ = 0; }

 private:
  // Grows the block to hold at least `m` elements (twice the old capacity,
  // or `m` when that is more) and sets the size to `m`.
  void resize(int m) {
    if (capacity_ < m) {
      int c = capacity_ * 2;
      if (c < m) c = m;
      T* block = new T[c];
      for (int i = 0; i < size_; i++) block[i] = data_[i];
      if (capacity_ > 0) delete[] data_;
      data_ = block;
      capacity_ = c;
    }
    size_ = m;
  }

  T* data_;
  int capacity_;
  int size_;
};

using CharArray = GrowArray<char, kArraysModule>;
using IntArray = GrowArray<int, kArraysModule>;
using PtrArray = GrowArray<void*, kArraysModule>;

}  // namespace vost

#endif  // VOST_CALENDAR_ARRAYS_H_
