// What the user's locale says about the calendar's presentation: the first
// day of the week, the 12- or 24-hour clock and the paper size. Used to
// choose the preferences of a calendar that is new, never to override a
// calendar's own options.
#ifndef VOST_PLATFORM_LOCALE_H_
#define VOST_PLATFORM_LOCALE_H_

#include <string>

namespace vost {
namespace platform {

struct LocalePreferences {
  bool monday_first = false;  // weeks begin on Monday, not Sunday
  bool am_pm = true;          // times on the 12-hour clock
  bool letter_paper = false;  // US letter, not A4
};

// The preferences of the user's locale: for the week and the clock the
// locale of LC_TIME, for the paper that of LC_PAPER, each named by the
// environment (LC_ALL, then the category's variable, then LANG). Where the
// system has the locale installed its own data answer; otherwise the
// territory in the name does (preferences_for_names). A locale without a
// territory (C, POSIX, unset) keeps the calendar's built-in defaults:
// Sunday, the 12-hour clock, and A4.
LocalePreferences locale_preferences();

// The same from the locale names alone, such as "de_DE.UTF-8" or
// "en_US@euro", through a table of the territories that begin weeks on
// Sunday, use the 12-hour clock or letter paper.
LocalePreferences preferences_for_names(const std::string& time_locale,
                                        const std::string& paper_locale);

}  // namespace platform
}  // namespace vost

#endif  // VOST_PLATFORM_LOCALE_H_
