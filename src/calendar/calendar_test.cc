#include "calendar/calendar.h"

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
  std::unique_ptr<Item> taken = cal.remove_item(items[1]);
  EXPECT_EQ(taken.get(), items[1]);
  ASSERT_EQ(cal.item_count(), 3);
  EXPECT_EQ(cal.item_at(0), items[0]);
  EXPECT_EQ(cal.item_at(1), items[2]);
  EXPECT_EQ(cal.item_at(2), items[3]);
  EXPECT_EQ(cal.remove_item(items[1]), nullptr);  // no longer there
  Notice stranger;
  EXPECT_EQ(cal.remove_item(&stranger), nullptr);
  EXPECT_EQ(cal.item_count(), 3);
}

TEST(CalendarTest, IncludesKeepOrderAndDuplicates) {
  Calendar cal;
  cal.add_include("team.vtn");
  cal.add_include("Team.vtn");
  cal.add_include("team.vtn");
  cal.remove_include("TEAM.VTN");  // case matters
  EXPECT_EQ(cal.include_count(), 3);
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
  cal.hide("a_0_0_1");
  EXPECT_EQ(cal.hidden().count(), 4);
  UidSet keep;
  keep.insert("a_0_0_2");
  keep.insert("b_0_0_1");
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
  EXPECT_EQ(*cal.option("AmPm"), "1");
  EXPECT_FALSE(cal.read_only());
  EXPECT_EQ(cal.major_version(), 1);
  EXPECT_EQ(cal.minor_version(), 3);
}

}  // namespace
}  // namespace vost
