/*
 * Checks the locale preferences in two layers. The table test passes locale names straight to
 * preferences_for_names, so the environment plays no part in it. The fixture tests go through
 * locale_preferences, which reads the names from environment variables; they start with those
 * variables unset and put the old values back afterwards.
 */
#include "platform/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace vost {
namespace platform {
namespace {

// The time name decides the week and the clock, the paper name the paper. The three answers are
// independent: en_AU starts on Monday yet has a 12-hour clock, and he_IL is the reverse.
TEST(LocaleTest, TerritoriesChooseWeekClockAndPaper) {
  struct Case {
    const char* time;
    const char* paper;
    bool monday_first, am_pm, letter_paper;
  } cases[] = {
      {"de_DE.UTF-8", "de_DE.UTF-8", true, false, false},
      {"en_US.UTF-8", "en_US.UTF-8", false, true, true},
      {"en_GB.UTF-8", "en_GB.UTF-8", true, false, false},
      {"en_AU", "en_AU", true, true, false},
      {"he_IL.UTF-8", "he_IL.UTF-8", false, false, false},
      {"fr_CA.UTF-8@euro", "fr_CA", false, true, true},
      {"de_AT@euro", "en_US", true, false, true},  // the categories differ
      // No territory: the built-in defaults.
      {"C", "C", false, true, false},
      {"C.UTF-8", "POSIX", false, true, false},
      {"", "", false, true, false},
      {"de", "de", false, true, false},
  };
  for (const Case& c : cases) {
    const LocalePreferences p = preferences_for_names(c.time, c.paper);
    EXPECT_EQ(p.monday_first, c.monday_first) << c.time;
    EXPECT_EQ(p.am_pm, c.am_pm) << c.time;
    EXPECT_EQ(p.letter_paper, c.letter_paper) << c.paper;
  }
}

// Restores the locale variables a test changes.
class LocaleEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) {
      const char* old = std::getenv(v);
      // Copies the value, since getenv's pointer may not outlive the unsetenv below. Null records
      // a variable that was unset, as distinct from one set to empty.
      saved_[v] = old == nullptr ? nullptr : new std::string(old);
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value == nullptr) {
        unsetenv(name.c_str());
      } else {
        setenv(name.c_str(), value->c_str(), 1);
        delete value;
      }
    }
  }
  static constexpr const char* kVars[] = {"LC_ALL", "LC_TIME", "LC_PAPER", "LANG"};
  // Owns the copies made in SetUp; TearDown deletes them after restoring.
  std::map<std::string, std::string*> saved_;
};

// The settings pile up: LANG stays en_US while LC_TIME changes, so the paper remains letter until
// LC_ALL overrides both.
TEST_F(LocaleEnvTest, TheEnvironmentNamesTheLocaleOfEachCategory) {
  // Whether or not these locales are installed, they give the same answer.
  setenv("LANG", "en_US.UTF-8", 1);
  LocalePreferences p = locale_preferences();
  EXPECT_FALSE(p.monday_first);
  EXPECT_TRUE(p.am_pm);
  EXPECT_TRUE(p.letter_paper);

  setenv("LC_TIME", "de_DE.UTF-8", 1);  // the category's own variable wins
  p = locale_preferences();
  EXPECT_TRUE(p.monday_first);
  EXPECT_FALSE(p.am_pm);
  EXPECT_TRUE(p.letter_paper);

  setenv("LC_ALL", "en_GB.UTF-8", 1);  // and LC_ALL over both
  p = locale_preferences();
  EXPECT_TRUE(p.monday_first);
  EXPECT_FALSE(p.am_pm);
  EXPECT_FALSE(p.letter_paper);
}

// SetUp has unset the four variables, so both locale names come out empty.
TEST_F(LocaleEnvTest, NoLocaleKeepsTheBuiltInDefaults) {
  const LocalePreferences p = locale_preferences();
  EXPECT_FALSE(p.monday_first);
  EXPECT_TRUE(p.am_pm);
  EXPECT_FALSE(p.letter_paper);
}

}  // namespace
}  // namespace platform
}  // namespace vost
