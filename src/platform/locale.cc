// The locale's calendar preferences: from the system's locale data where
// the C library has them (glibc), else from the territory of the locale's
// name.
#include "platform/locale.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#if defined(__GLIBC__)
#include <langinfo.h>
#include <locale.h>
#endif

namespace vost {
namespace platform {

namespace {

#if defined(__GLIBC__)
// A number among glibc's locale items, which nl_langinfo hands back in the
// place of a pointer (the low 32 bits of it).
uint32_t LocaleWord(nl_item item, locale_t loc) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nl_langinfo_l(item, loc)));
}
#endif

// The locale named for a category: LC_ALL, else the category's variable,
// else LANG; empty when none is set.
std::string LocaleName(const char* category) {
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') return v;
  }
  return "";
}

// The territory of a locale name, "de_AT.UTF-8@euro" -> "AT"; empty when
// the name has none (C, POSIX, "de").
std::string Territory(const std::string& name) {
  const size_t underscore = name.find('_');
  if (underscore == std::string::npos) return "";
  const size_t end = name.find_first_of(".@", underscore);
  return name.substr(underscore + 1, end == std::string::npos ? std::string::npos
                                                              : end - underscore - 1);
}

// Territories whose weeks begin on Sunday (CLDR's firstDay "sun").
const std::set<std::string> kSundayFirst = {
    "AG", "AS", "BD", "BR", "BS", "BT", "BW", "BZ", "CA", "CN", "CO", "DM", "DO",
    "ET", "GT", "GU", "HK", "HN", "ID", "IL", "IN", "JM", "JP", "KE", "KH", "KR",
    "LA", "MH", "MM", "MO", "MT", "MX", "MZ", "NI", "NP", "PA", "PE", "PH", "PK",
    "PR", "PT", "PY", "SA", "SG", "SV", "TH", "TT", "TW", "UM", "US", "VE", "VI",
    "WS", "YE", "ZA", "ZW"};

// Territories whose everyday clock has 12 hours.
const std::set<std::string> kTwelveHour = {
    "AS", "AU", "BD", "CA", "CO", "EG", "GU", "IN", "JO", "KR", "MP", "MX", "MY",
    "NZ", "PH", "PK", "PR", "SA", "SV", "TW", "UM", "US", "VI"};

// Territories that use US letter paper.
const std::set<std::string> kLetterPaper = {"BZ", "CA", "CL", "CO", "CR", "GT",
                                            "MX", "NI", "PA", "PH", "PR", "SV",
                                            "US", "VE"};

}  // namespace

LocalePreferences preferences_for_names(const std::string& time_locale,
                                        const std::string& paper_locale) {
  LocalePreferences p;
  const std::string time_territory = Territory(time_locale);
  if (!time_territory.empty()) {
    p.monday_first = kSundayFirst.count(time_territory) == 0;
    p.am_pm = kTwelveHour.count(time_territory) != 0;
  }
  const std::string paper_territory = Territory(paper_locale);
  if (!paper_territory.empty())
    p.letter_paper = kLetterPaper.count(paper_territory) != 0;
  return p;
}

LocalePreferences locale_preferences() {
  const std::string time_name = LocaleName("LC_TIME");
  const std::string paper_name = LocaleName("LC_PAPER");
  LocalePreferences p = preferences_for_names(time_name, paper_name);
#if defined(__GLIBC__)
  // The system's own data, where the locale is installed: the first
  // weekday counts from the week's reference day, and a time format with
  // an AM/PM field means the 12-hour clock.
  if (!Territory(time_name).empty()) {
    locale_t loc = newlocale(LC_TIME_MASK, time_name.c_str(), nullptr);
    if (loc != nullptr) {
      const int first = *nl_langinfo_l(_NL_TIME_FIRST_WEEKDAY, loc);
      // 19971130 was a Sunday; day 2 from it is Monday.
      if (LocaleWord(_NL_TIME_WEEK_1STDAY, loc) == 19971130) p.monday_first = first == 2;
      const char* t_fmt = nl_langinfo_l(T_FMT, loc);
      p.am_pm = std::strstr(t_fmt, "%p") != nullptr || std::strstr(t_fmt, "%r") != nullptr ||
                std::strstr(t_fmt, "%I") != nullptr || std::strstr(t_fmt, "%l") != nullptr;
      freelocale(loc);
    }
  }
  if (!Territory(paper_name).empty()) {
    locale_t loc = newlocale(LC_PAPER_MASK, paper_name.c_str(), nullptr);
    if (loc != nullptr) {
      // The paper's width in millimetres: 216 for letter, 210 for A4.
      p.letter_paper = LocaleWord(_NL_PAPER_WIDTH, loc) == 216;
      freelocale(loc);
    }
  }
#endif
  return p;
}

}  // namespace platform
}  // namespace vost
