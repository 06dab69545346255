/*
 * Exercises Calendar through its public calls: item order under removal and re-adding, includes,
 * hidden uids, option fallback and what clear resets. The item tests keep raw pointers beside the
 * calendar that owns the items and compare by identity, because remove_item matches the pointer
 * and not the contents. Some removals are followed by a count and others directly by a write, so
 * the list is also used while holes are pending.
 */
#include "calendar/calendar.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(CalendarTest, NewCalendar) {
  Calendar cal;
  EXPECT_EQ(cal.item_count(), 0);
  EXPECT_EQ(cal.include_count(), 0);
  EXPECT_EQ(cal.hidden().count(), 0);
  EXPECT_EQ(cal.options().count(), 0);
  EXPECT_FALSE(cal.read_only());
  EXPECT_EQ(cal.major_version(), 2);
  EXPECT_EQ(cal.minor_version(), 0);
}

TEST(CalendarTest, ItemsKeepTheirOrder) {
  Calendar cal;
  std::vector<Item*> items;
  for (int i = 0; i < 4; i++) {
    std::unique_ptr<Item> n(new Notice);
    items.push_back(n.get());
    cal.add_item(std::move(n));
  }
  // Holding the item in `taken` keeps it alive, which the second removal attempt below relies on:
  // remove_item reads the place stored in the item.
  std::unique_ptr<Item> taken = cal.remove_item(items[1]);
  EXPECT_EQ(taken.get(), items[1]);
  ASSERT_EQ(cal.item_count(), 3);
  EXPECT_EQ(cal.item_at(0), items[0]);
  EXPECT_EQ(cal.item_at(1), items[2]);
  EXPECT_EQ(cal.item_at(2), items[3]);
  // The item still carries place 1, but the count above closed the list up and items[2] stands
  // there now, so the identity test refuses it.
  EXPECT_EQ(cal.remove_item(items[1]), nullptr);  // no longer there
  Notice stranger;
  EXPECT_EQ(cal.remove_item(&stranger), nullptr);
  EXPECT_EQ(cal.item_count(), 3);
  // An item of another calendar, at a place this one also has.
  Calendar other;
  std::unique_ptr<Item> own(new Notice);
  Item* theirs = own.get();
  other.add_item(std::move(own));
  // Its place is 0 in the other calendar, and slot 0 here holds items[0]: a check of the range
  // alone would remove the wrong item.
  EXPECT_EQ(cal.remove_item(theirs), nullptr);
  EXPECT_EQ(cal.item_count(), 3);
  EXPECT_EQ(other.remove_item(theirs).get(), theirs);
}

// Removals mixed with additions, lookups and writes keep the list in the
// order a plain erase would, against a model list.
TEST(CalendarTest, ManyRemovalsKeepTheOrder) {
  Calendar cal;
  std::vector<Item*> model;
  // The fixed seed gives the same sequence on each run, so a failure can be repeated. The shift
  // drops the low bits, which vary least in this kind of generator.
  unsigned r = 99;
  auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
  for (int step = 0; step < 20000; step++) {
    const unsigned what = next() % 10;
    // Of the ten outcomes, 0 to 3 add an item, 4 to 7 remove one, 8 looks one up and 9 writes the
    // calendar. An empty model forces an addition, which also keeps the modulo below from dividing
    // by zero.
    if (what < 4 || model.empty()) {
      std::unique_ptr<Item> n(new Notice);
      n->set_text("n" + std::to_string(step));
      model.push_back(n.get());
      cal.add_item(std::move(n));
    } else if (what < 8) {
      const size_t k = next() % model.size();
      std::unique_ptr<Item> taken = cal.remove_item(model[k]);
      ASSERT_EQ(taken.get(), model[k]);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
      // The item gets a new place at the end while its old slot may still be an open hole, so a
      // stale place_ would show up in a later removal.
      if (what == 7) {  // back in, at the end
        model.push_back(taken.get());
        cal.add_item(std::move(taken));
      }
    } else if (what == 8) {
      ASSERT_EQ(cal.item_count(), static_cast<int>(model.size()));
      const size_t k = next() % model.size();
      ASSERT_EQ(cal.item_at(static_cast<int>(k)), model[k]);
    } else {
      CharArray text;
      // The text itself is not examined; the step is there to show that writing between removals
      // leaves the order intact.
      cal.write(text);
    }
  }
  ASSERT_EQ(cal.item_count(), static_cast<int>(model.size()));
  for (size_t k = 0; k < model.size(); k++) EXPECT_EQ(cal.item_at(static_cast<int>(k)), model[k]);
}

// A calendar written while removals are pending holds exactly the items
// left, in order.
TEST(CalendarTest, WriteAfterRemovals) {
  Calendar cal;
  std::vector<Item*> items;
  for (int i = 0; i < 3; i++) {
    std::unique_ptr<Item> n(new Notice);
    n->set_text("n" + std::to_string(i));
    items.push_back(n.get());
    cal.add_item(std::move(n));
  }
  // The returned pointer is dropped, so the item is destroyed here and items[1] must not be used
  // again. Nothing counts the items before the write, which therefore starts with the hole still
  // open.
  cal.remove_item(items[1]);
  CharArray out;
  cal.write(out);
  const std::string text(out.data(), static_cast<size_t>(out.size()));
  const size_t first = text.find("Contents [n0]"), last = text.find("Contents [n2]");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  EXPECT_EQ(text.find("Contents [n1]"), std::string::npos);
}

TEST(CalendarTest, IncludesKeepOrderAndDuplicates) {
  Calendar cal;
  cal.add_include("team.vtn");
  cal.add_include("Team.vtn");
  cal.add_include("team.vtn");
  cal.remove_include("TEAM.VTN");  // case matters
  EXPECT_EQ(cal.include_count(), 3);
  // The list is team, Team, team; taking the first leaves Team, team, whereas taking the last
  // would leave team, Team. The order checked below tells the two apart.
  cal.remove_include("team.vtn");  // only the first
  ASSERT_EQ(cal.include_count(), 2);
  EXPECT_EQ(cal.include_at(0), "Team.vtn");
  EXPECT_EQ(cal.include_at(1), "team.vtn");
  cal.remove_include("absent");
  EXPECT_EQ(cal.include_count(), 2);
}

TEST(CalendarTest, OptionsFallBackOnDefaults) {
  Calendar cal;
  ASSERT_NE(cal.option("DayviewTimeStart"), nullptr);
  EXPECT_EQ(*cal.option("DayviewTimeStart"), "8");
  cal.set_option("DayviewTimeStart", "7");
  EXPECT_EQ(*cal.option("DayviewTimeStart"), "7");
  // Only the calendar's own "7" goes; the lookup then falls through to the default "8".
  cal.remove_option("DayviewTimeStart");
  EXPECT_EQ(*cal.option("DayviewTimeStart"), "8");
  EXPECT_EQ(cal.options().count(), 0);  // defaults are never copied in
  EXPECT_EQ(cal.option("NoSuchOption"), nullptr);
  cal.set_option("PrintCmd", "lpr");
  EXPECT_EQ(*cal.option("PrintCmd"), "lpr");
}

TEST(CalendarTest, RestrictHidden) {
  Calendar cal;
  for (const char* uid : {"a_0_0_1", "a_0_0_2", "a_0_0_3", "b_0_0_1"})
    cal.hide(uid);
  // Hiding the same uid twice adds no second entry, so the count stays at 4.
  cal.hide("a_0_0_1");
  EXPECT_EQ(cal.hidden().count(), 4);
  UidSet keep;
  keep.insert("a_0_0_2");
  keep.insert("b_0_0_1");
  // This uid was never hidden: restricting may only take uids away, so it must not turn up in the
  // hidden set afterwards.
  keep.insert("c_0_0_9");
  cal.restrict_hidden(keep);
  EXPECT_EQ(cal.hidden().count(), 2);
  EXPECT_TRUE(cal.is_hidden("a_0_0_2"));
  EXPECT_TRUE(cal.is_hidden("b_0_0_1"));
  EXPECT_FALSE(cal.is_hidden("a_0_0_1"));
  EXPECT_FALSE(cal.is_hidden("c_0_0_9"));
  cal.restrict_hidden(UidSet());
  EXPECT_EQ(cal.hidden().count(), 0);
}

TEST(CalendarTest, ClearKeepsTheVersion) {
  Calendar cal;
  // Version 1.3 differs from the 2.0 of a new calendar, so a clear that reset the version would be
  // noticed.
  cal.set_version(1, 3);
  cal.add_item(std::unique_ptr<Item>(new Appointment));
  cal.add_include("x");
  cal.hide("u");
  cal.set_option("AmPm", "0");
  cal.set_read_only(true);
  cal.clear();
  EXPECT_EQ(cal.item_count(), 0);
  EXPECT_EQ(cal.include_count(), 0);
  EXPECT_EQ(cal.hidden().count(), 0);
  EXPECT_EQ(cal.options().count(), 0);
  // The calendar's own "0" is gone and the built-in "1" shows through again.
  EXPECT_EQ(*cal.option("AmPm"), "1");
  EXPECT_FALSE(cal.read_only());
  EXPECT_EQ(cal.major_version(), 1);
  EXPECT_EQ(cal.minor_version(), 3);
}

}  // namespace
}  // namespace vost
