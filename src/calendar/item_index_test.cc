#include "calendar/item_index.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "calendar/item.h"
#include "calendar/occurrence.h"

namespace vost {
namespace {

const Date kToday(15, Month(1), 2020);

void RandomDates(std::mt19937& rng, Item& item) {
  const int32_t anchor = kToday.DayNumber() - 400 + static_cast<int32_t>(rng() % 800);
  switch (rng() % 5) {
    case 0:
    case 1:
      item.dates().SetDate(Date(anchor));
      break;
    case 2:
      item.dates().SetDayBasedRepeat(1 + static_cast<int>(rng() % 30), Date(anchor));
      break;
    case 3:
      item.dates().SetMonthBasedRepeat(1, Date(anchor));
      break;
    default:
      item.dates().SetEmpty();
  }
  if (rng() % 3 == 0) item.dates().SetStart(Date(anchor - static_cast<int32_t>(rng() % 90)));
  if (rng() % 3 == 0) item.dates().SetFinish(Date(anchor + static_cast<int32_t>(rng() % 90)));
  item.set_todo(rng() % 8 == 0);
  item.set_done(rng() % 2 == 0);
  // Ticked done on a day around today, today included.
  if (item.done() && rng() % 2 == 0)
    item.set_completed(kToday + (static_cast<int>(rng() % 5) - 2) * static_cast<int>(rng() % 30));
  item.set_remind(static_cast<int>(rng() % 12) - 3);
  // Some cover several days from each date.
  if (rng() % 6 == 0) item.set_notice_days(2 + static_cast<int>(rng() % 4));
}

// Whether the item shows from `from` to `to` (plus its early warning).
bool Shows(const Item& item, int32_t from, int32_t to, bool early) {
  Date d;
  const int64_t limit = to + (early ? item.remind() : 0);
  // An occurrence that begins a few days before `from` may go on into it.
  return occurrence_from(item, Date(from - (item.span_days() - 1)), d, kToday) &&
         d.DayNumber() <= limit;
}

// Every item that shows is among the candidates, which come in list order;
// false when the index refused the query.
bool Check(Calendar& cal, int32_t from, int32_t to, bool early) {
  std::vector<uint32_t> got;
  if (!cal.index().candidates(cal, from, to, early, got)) return false;
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  // Asked again with what it learns: the same items, and what it learnt
  // of them is so.
  std::vector<uint32_t> again;
  std::vector<ItemIndex::Found> found;
  EXPECT_TRUE(cal.index().candidates(cal, from, to, early, again, &found));
  EXPECT_EQ(again, got);
  EXPECT_EQ(found.size(), again.size());
  for (size_t k = 0; k < found.size() && k < again.size(); k++) {
    if (found[k].first == INT32_MIN) continue;
    Date next;
    const bool any =
        cal.item_at(static_cast<int>(again[k]))->dates().NextOccurrence(Date(found[k].first - 1), next);
    EXPECT_EQ(any ? next.DayNumber() : INT32_MAX, found[k].next) << "item " << again[k];
  }
  for (int i = 0; i < cal.item_count(); i++) {
    if (!Shows(*cal.item_at(i), from, to, early)) continue;
    EXPECT_TRUE(std::binary_search(got.begin(), got.end(), static_cast<uint32_t>(i)))
        << "item " << i << " from " << from << " to " << to;
  }
  return true;
}

TEST(ItemIndexTest, CandidatesHoldEveryItemThatShowsThroughChanges) {
  std::mt19937 rng(7);
  Calendar cal;
  for (int i = 0; i < 400; i++) {
    auto item = std::make_unique<Notice>();
    RandomDates(rng, *item);
    cal.add_item(std::move(item));
  }
  for (int step = 0; step < 300; step++) {
    const int32_t from = kToday.DayNumber() - 200 + static_cast<int32_t>(rng() % 400);
    const int32_t to = from + static_cast<int32_t>(rng() % 20);
    if (!Check(cal, from, to, rng() % 2 == 0)) {
      // Refused once after the list changed; the next query rebuilds.
      ASSERT_TRUE(Check(cal, from, to, false));
    }
    Item* item = cal.item_at(static_cast<int>(rng() % static_cast<uint32_t>(cal.item_count())));
    switch (rng() % 4) {
      case 0:
        cal.index().touch(item);
        RandomDates(rng, *item);
        break;
      case 1: {
        auto added = std::make_unique<Notice>();
        RandomDates(rng, *added);
        cal.add_item(std::move(added));
        break;
      }
      case 2:
        cal.remove_item(item);
        break;
      default:
        break;
    }
  }
  EXPECT_GT(cal.index().builds(), 1u);
}

TEST(ItemIndexTest, AnInvalidIndexIsRebuiltOnEveryOtherQuery) {
  Calendar cal;
  auto item = std::make_unique<Notice>();
  item->dates().SetDate(kToday);
  cal.add_item(std::move(item));
  std::vector<uint32_t> got;
  // The first query of all walks every item; the next builds the index.
  EXPECT_FALSE(cal.index().candidates(cal, kToday.DayNumber(), kToday.DayNumber(), false, got));
  EXPECT_EQ(cal.index().builds(), 0u);
  ASSERT_TRUE(cal.index().candidates(cal, kToday.DayNumber(), kToday.DayNumber(), false, got));
  EXPECT_EQ(got, std::vector<uint32_t>{0});
  EXPECT_EQ(cal.index().builds(), 1u);
  cal.index().invalidate();
  EXPECT_FALSE(cal.index().candidates(cal, 0, 0, false, got));
  EXPECT_TRUE(cal.index().candidates(cal, 0, 0, false, got));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(cal.index().builds(), 2u);
}

}  // namespace
}  // namespace vost
