#include "calendar/item.h"

#include <string>

#include <gtest/gtest.h>

#include "calendar/uid.h"

namespace vost {
namespace {

TEST(ItemTest, Defaults) {
  Appointment a;
  EXPECT_EQ(a.start(), 30);
  EXPECT_EQ(a.length(), 30);
  EXPECT_EQ(a.remind(), 1);
  EXPECT_EQ(a.hilite(), "always");
  EXPECT_EQ(a.text(), "");
  EXPECT_EQ(a.owner(), "");
  EXPECT_EQ(a.alarms(), nullptr);
  EXPECT_EQ(a.options(), nullptr);
  EXPECT_FALSE(a.todo());
  EXPECT_FALSE(a.done());
  EXPECT_FALSE(a.uid_persistent());
  EXPECT_TRUE(a.dates().IsEmpty());
  EXPECT_EQ(a.as_appointment(), &a);
  EXPECT_EQ(a.as_notice(), nullptr);

  Notice n;
  EXPECT_EQ(n.length(), 30);
  EXPECT_EQ(n.as_notice(), &n);
  EXPECT_EQ(n.as_appointment(), nullptr);
  EXPECT_NE(n.uid(), a.uid());
}

TEST(ItemTest, TodoAndDoneRule) {
  Notice n;
  n.set_done(true);  // not a todo item: nothing changes
  EXPECT_FALSE(n.done());
  n.set_todo(true);
  n.set_done(true);
  EXPECT_TRUE(n.done());
  n.set_todo(true);
  EXPECT_TRUE(n.done());
  n.set_todo(false);  // clearing todo clears done
  EXPECT_FALSE(n.todo());
  EXPECT_FALSE(n.done());
}

TEST(ItemTest, Ownership) {
  Notice n;
  // A fresh item has an empty owner, so whether it counts as owned depends on the user running the
  // test: true only when current_user() is empty too.
  const bool empty_user = current_user().empty();
  EXPECT_EQ(n.owned(), empty_user);
  n.own();
  EXPECT_EQ(n.owner(), current_user());
  EXPECT_TRUE(n.owned());
  n.set_owner(current_user() + "x");
  EXPECT_FALSE(n.owned());
}

TEST(ItemTest, OptionsAppearOnFirstStore) {
  Notice n;
  EXPECT_EQ(n.fetch_option("Priority"), nullptr);
  n.remove_option("Priority");  // no map: nothing happens
  EXPECT_EQ(n.options(), nullptr);
  n.store_option("Priority", "high");
  ASSERT_NE(n.options(), nullptr);
  EXPECT_EQ(*n.fetch_option("Priority"), "high");
  n.remove_option("Priority");
  EXPECT_EQ(n.fetch_option("Priority"), nullptr);
}

TEST(ItemTest, AlarmsListDiffersFromNone) {
  Appointment a;
  // An empty list is a setting of its own and must stay distinct from the null that a fresh
  // appointment answers.
  a.set_alarms(nullptr, 0);
  ASSERT_NE(a.alarms(), nullptr);
  EXPECT_EQ(a.alarms()->size(), 0);
  const int three[] = {0, 5, 15};
  a.set_alarms(three, 3);
  ASSERT_EQ(a.alarms()->size(), 3);
  EXPECT_EQ((*a.alarms())[2], 15);
  // Going from three entries to one shows that the list is replaced, not overwritten from the
  // front.
  const int one[] = {60};
  a.set_alarms(one, 1);
  ASSERT_EQ(a.alarms()->size(), 1);
  EXPECT_EQ((*a.alarms())[0], 60);
}

TEST(ItemTest, CloneCopiesEverythingButTheUid) {
  Appointment a;
  a.set_text("Review\nwith Bob");
  a.set_owner("alice");
  a.set_hilite("holiday");
  a.set_remind(5);
  a.set_start(600);
  a.set_length(60);
  a.set_todo(true);
  a.set_done(true);
  const int alarms[] = {0, 5};
  a.set_alarms(alarms, 2);
  a.store_option("Priority", "high");
  a.store_option("Colour", "red");
  a.dates().SetDayBasedRepeat(7, Date(100));
  a.dates().SetFinish(Date(200));

  std::unique_ptr<Item> copy = a.clone();
  Appointment* c = copy->as_appointment();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->uid(), a.uid());
  EXPECT_FALSE(c->uid_persistent());
  EXPECT_EQ(c->text(), a.text());
  EXPECT_EQ(c->owner(), "alice");
  EXPECT_EQ(c->hilite(), "holiday");
  EXPECT_EQ(c->remind(), 5);
  EXPECT_EQ(c->start(), 600);
  EXPECT_EQ(c->length(), 60);
  EXPECT_TRUE(c->todo());
  EXPECT_TRUE(c->done());
  ASSERT_NE(c->alarms(), nullptr);
  EXPECT_EQ(c->alarms()->size(), 2);
  EXPECT_NE(c->alarms(), a.alarms());
  EXPECT_EQ(*c->fetch_option("Priority"), "high");
  EXPECT_EQ(*c->fetch_option("Colour"), "red");
  // Comparing 400 days one by one spans the anchor 100 and the finish 200, so a clone that lost
  // the repeat or its finish would disagree on some day.
  for (int d = 0; d < 400; d++)
    EXPECT_EQ(c->dates().Contains(Date(d)), a.dates().Contains(Date(d))) << d;

  // The copies are independent.
  c->store_option("Priority", "low");
  EXPECT_EQ(*a.fetch_option("Priority"), "high");
  c->dates().SetEmpty();
  EXPECT_TRUE(a.dates().Contains(Date(107)));
}

TEST(ItemTest, CloneEdgeCases) {
  Appointment none;
  EXPECT_EQ(none.clone()->as_appointment()->alarms(), nullptr);
  EXPECT_EQ(none.clone()->options(), nullptr);
  Appointment empty;
  empty.set_alarms(nullptr, 0);
  std::unique_ptr<Item> c = empty.clone();
  ASSERT_NE(c->as_appointment()->alarms(), nullptr);
  EXPECT_EQ(c->as_appointment()->alarms()->size(), 0);

  Notice n;
  n.set_length(12);
  std::unique_ptr<Item> nc = n.clone();
  ASSERT_NE(nc->as_notice(), nullptr);
  EXPECT_EQ(nc->as_notice()->length(), 12);
}

// Assigning gives the item the other's contents and keeps its identity;
// what the target had before (alarms, options) goes.
TEST(ItemTest, AssignCopiesContentsAndKeepsTheUid) {
  Appointment source;
  source.set_text("Dentist");
  source.set_owner("bob");
  source.set_hilite("never");
  source.set_remind(-2);
  source.set_start(615);
  source.set_length(45);
  source.set_todo(true);
  source.set_done(true);
  source.store_option("Timezone", "Europe/Berlin");
  source.dates().SetDayBasedRepeat(3, Date(50));

  Appointment target;
  // The target starts with an alarm list and an option the source lacks; a merge instead of a
  // replacement would leave them behind.
  const int alarms[] = {5};
  target.set_alarms(alarms, 1);
  target.store_option("Location", "Room 1");
  const std::string uid = target.uid();
  ASSERT_TRUE(target.assign(source));
  EXPECT_EQ(target.uid(), uid);
  EXPECT_EQ(target.text(), "Dentist");
  EXPECT_EQ(target.owner(), "bob");
  EXPECT_EQ(target.hilite(), "never");
  EXPECT_EQ(target.remind(), -2);
  EXPECT_EQ(target.start(), 615);
  EXPECT_EQ(target.length(), 45);
  EXPECT_TRUE(target.todo());
  EXPECT_TRUE(target.done());
  EXPECT_EQ(target.alarms(), nullptr);
  EXPECT_EQ(target.fetch_option("Location"), nullptr);
  EXPECT_EQ(target.timezone(), "Europe/Berlin");
  // The repeat runs every 3 days from 50, so 53 is on it and 52 is not.
  EXPECT_TRUE(target.dates().Contains(Date(53)));
  EXPECT_FALSE(target.dates().Contains(Date(52)));

  // Independent copies; assigning an item to itself changes nothing.
  target.dates().SetEmpty();
  EXPECT_TRUE(source.dates().Contains(Date(53)));
  // A copy that cleared the target before reading the source would lose the text and the option
  // here.
  ASSERT_TRUE(source.assign(source));
  EXPECT_EQ(source.text(), "Dentist");
  EXPECT_EQ(*source.fetch_option("Timezone"), "Europe/Berlin");

  Notice n;
  n.set_length(12);
  Notice m;
  ASSERT_TRUE(m.assign(n));
  EXPECT_EQ(m.length(), 12);
}

TEST(ItemTest, AssignAcrossKindsMakesANewItemWithTheUid) {
  Notice note;
  note.set_text("Holiday");
  Appointment appt;
  EXPECT_FALSE(appt.assign(note));
  EXPECT_EQ(appt.text(), "");
  // assign() refused and left the appointment untouched; assigned() instead builds an item of the
  // source's kind, here a notice, under the appointment's uid.
  std::unique_ptr<Item> made = appt.assigned(note);
  ASSERT_NE(made->as_notice(), nullptr);
  EXPECT_EQ(made->uid(), appt.uid());
  EXPECT_EQ(made->text(), "Holiday");
  EXPECT_EQ(made->client(), nullptr);
}

}  // namespace
}  // namespace vost
