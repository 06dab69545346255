// The date command: today's date, the accepted range, the parts of a day
// number and building one from day, month and year, and finding a date in
// free text.
#include <cstdio>
#include <cstring>
#include <string>

#include "script/commands.h"
#include "time/date.h"
#include "time/parse.h"

namespace vost {

namespace {

const char kInvalidArgs[] = "invalid arguments to date";
const char kIllegalDate[] = "illegal date specification";

// Converts `word` and checks lo <= value <= hi.
bool get_bounded(Tcl_Interp* interp, const char* word, int lo, int hi, int& out) {
  if (Tcl_GetInt(interp, word, &out) != TCL_OK) return false;
  return out >= lo && out <= hi;
}

}  // namespace

/*
 * DateExtract --
 *   date extract TEXT DATEVAR PREVAR POSTVAR: finds the first date in TEXT
 *   ("Jan 5", "12/25/2003", "tomorrow"), relative to today's local date.
 * Results:
 *   "1" when a date was found, "0" when the text holds none; the error
 *   "could not set <date> result" (or <pre>, <post>) when a variable cannot
 *   be set.
 * Side effects:
 *   When a date is found, sets DATEVAR to its day number, PREVAR to the text
 *   before it and POSTVAR to the text after it, in this order, in the
 *   caller's current scope. A failure leaves the variables set before it
 *   with their new values.
 */
static int DateExtract(Tcl_Interp* interp, const char* argv[]) {
  const char* text = argv[2];
  Date date;
  TextMatch where;
  if (!FindDate(text, Date::Today(), date, where)) {
    set_result(interp, "0");
    return TCL_OK;
  }
  // Copied before any variable is set: a write trace may run any script.
  const std::string pre(text, where.pre_length);
  const std::string post(text + where.pre_length + where.match_length);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(date.DayNumber()));
  if (Tcl_SetVar(interp, argv[3], buf, 0) == nullptr) {
    set_result(interp, "could not set <date> result");
    return TCL_ERROR;
  }
  if (Tcl_SetVar(interp, argv[4], pre.c_str(), 0) == nullptr) {
    set_result(interp, "could not set <pre> result");
    return TCL_ERROR;
  }
  if (Tcl_SetVar(interp, argv[5], post.c_str(), 0) == nullptr) {
    set_result(interp, "could not set <post> result");
    return TCL_ERROR;
  }
  set_result(interp, "1");
  return TCL_OK;
}

/*
 * DateCmd --
 *   date today|first|last, date monthsize|monthday|weekday|month|year|split
 *   DATE, date make DAY MONTH YEAR, date extract TEXT DATEVAR PREVAR POSTVAR.
 *   The form is chosen by the word count first, then by the exact
 *   subcommand name.
 * Results:
 *   A day number ("%ld") or the asked part ("%d"), "1" or "0" for extract;
 *   errors "invalid arguments to date", "illegal date specification", the
 *   integer conversion's own message or those of DateExtract.
 * Side effects:
 *   None, except that "extract" sets the variables it is given.
 */
int DateCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc == 2) {
    const char* sub = argv[1];
    if (std::strcmp(sub, "today") == 0) {
      return result_long(interp, Date::Today().DayNumber());
    }
    if (std::strcmp(sub, "first") == 0) {
      return result_long(interp, Date::First().DayNumber());
    }
    if (std::strcmp(sub, "last") == 0) {
      return result_long(interp, Date::Last().DayNumber());
    }
  } else if (argc == 3) {
    // The day number converts before the subcommand is looked at.
    int num;
    if (Tcl_GetInt(interp, argv[2], &num) != TCL_OK) return TCL_ERROR;
    const Date date(num);
    const char* sub = argv[1];
    int mday, year;
    WeekDay wday;
    Month month;
    if (std::strcmp(sub, "monthsize") == 0) {
      date.BreakDown(mday, wday, month, year);
      return result_long(interp, month.Size(year));
    }
    if (std::strcmp(sub, "monthday") == 0) {
      return result_long(interp, date.GetMDay());
    }
    if (std::strcmp(sub, "weekday") == 0) {
      return result_long(interp, date.GetWDay().Index());
    }
    if (std::strcmp(sub, "month") == 0) {
      return result_long(interp, date.GetMonth().Index());
    }
    if (std::strcmp(sub, "year") == 0) {
      return result_long(interp, date.GetYear());
    }
    if (std::strcmp(sub, "split") == 0) {
      date.BreakDown(mday, wday, month, year);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%d %d %d %d", mday, wday.Index(),
                    month.Index(), year);
      set_result(interp, buf);
      return TCL_OK;
    }
  } else if (argc == 5) {
    if (std::strcmp(argv[1], "make") == 0) {
      int day, month, year;
      if (!get_bounded(interp, argv[2], 1, 31, day) ||
          !get_bounded(interp, argv[3], 1, 12, month) ||
          !get_bounded(interp, argv[4], kFirstYear, kLastYear, year)) {
        set_result(interp, kIllegalDate);
        return TCL_ERROR;
      }
      return result_long(interp, Date(day, Month::First() + (month - 1), year).DayNumber());
    }
  } else if (argc == 6) {
    if (std::strcmp(argv[1], "extract") == 0) return DateExtract(interp, argv);
  }
  set_result(interp, kInvalidArgs);
  return TCL_ERROR;
}

}  // namespace vost
