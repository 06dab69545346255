/*
 * Tests how GrowArray grows, copies and checks its bounds, and how SmallIntSet treats values
 * outside its range. Capacity is asserted beside size, because the growth steps and the rule that
 * a block never shrinks are part of what is tested. The death tests match the condition and module
 * name that a failed check prints.
 */
#include "calendar/arrays.h"

#include <gtest/gtest.h>

#include "calendar/datearray.h"
#include "calendar/smallintset.h"

namespace vost {
namespace {

TEST(GrowArrayTest, AppendDoublesTheCapacity) {
  IntArray a;
  EXPECT_EQ(a.capacity(), 0);
  // Twice 0 is still 0, so the first append takes the 1 it needs; after that the block doubles,
  // and the fifth element turns 4 into 8.
  const int expected_capacity[] = {1, 2, 4, 4, 8};
  for (int i = 0; i < 5; i++) {
    a.append(10 + i);
    EXPECT_EQ(a.capacity(), expected_capacity[i]);
  }
  EXPECT_EQ(a.size(), 5);
  EXPECT_EQ(a.remove_last(), 14);
  EXPECT_EQ(a.size(), 4);
  EXPECT_EQ(a.capacity(), 8);
  EXPECT_EQ(a.last(), 13);
  a.clear();
  EXPECT_EQ(a.size(), 0);
  EXPECT_EQ(a.capacity(), 8);
}

TEST(GrowArrayTest, ConcatGivesExactCapacityWhenEmpty) {
  const char text[] = "hello";
  CharArray a;
  a.concat(text, 5);
  EXPECT_EQ(a.capacity(), 5);
  // Seven elements are needed and twice 5 is 10, so the larger figure, 10, becomes the capacity.
  a.concat(text, 2);
  EXPECT_EQ(a.capacity(), 10);
  EXPECT_EQ(std::string(a.data(), a.size()), "hellohe");
}

TEST(GrowArrayTest, CopyAndAssign) {
  IntArray big;
  for (int i = 0; i < 8; i++) big.append(i);
  IntArray three;
  for (int i = 0; i < 3; i++) three.append(100 + i);
  big = three;
  // Assignment reuses the block of 8, while the copy constructor below allocates only the 3 in
  // use.
  EXPECT_EQ(big.capacity(), 8);
  EXPECT_EQ(big.size(), 3);
  EXPECT_EQ(big[2], 102);
  IntArray copy(three);
  EXPECT_EQ(copy.capacity(), 3);
  EXPECT_EQ(copy[0], 100);
  IntArray& same = copy;  // assigned to itself
  copy = same;
  EXPECT_EQ(copy.size(), 3);
}

TEST(GrowArrayTest, AppendOfOwnElementWhileGrowing) {
  IntArray a;
  a.append(7);
  // a[0] refers into the array's own block, which is replaced at sizes 1, 2, 4 and 8; append must
  // copy the value before the old block is freed.
  for (int i = 0; i < 10; i++) a.append(a[0]);
  for (int i = 0; i < a.size(); i++) EXPECT_EQ(a[i], 7);
}

TEST(GrowArrayTest, DateArrayStartsWithDayZero) {
  DateArray d(4);
  EXPECT_EQ(d.capacity(), 4);
  d.append(Date(5));
  EXPECT_EQ(d[0], Date(5));
}

TEST(GrowArrayDeathTest, BoundsAreChecked) {
  IntArray a;
  a.append(1);
  EXPECT_DEATH(a[1], "i < size_ \\(arrays\\)");
  EXPECT_DEATH(a[-1], "i >= 0 \\(arrays\\)");
  DateArray d;
  EXPECT_DEATH(d.last(), "\\(dateset\\)");
}

TEST(SmallIntSetTest, MembersFromZeroTo31) {
  SmallIntSet s;
  s.insert(0);
  s.insert(31);
  EXPECT_EQ(s.size(), 2);
  const SmallIntSet before = s;
  s.insert(32);
  s.insert(-1);
  EXPECT_EQ(s, before);
  EXPECT_TRUE(s.contains(31));
  EXPECT_FALSE(s.contains(5));
  EXPECT_FALSE(s.contains(-1));
  s.clear();
  EXPECT_EQ(s.size(), 0);
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace vost
