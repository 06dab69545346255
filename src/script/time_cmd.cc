// The vost_time command: the current time and the local date and clock
// reading of a time, and finding a time of day or a time range in free text.
#include <cstdio>
#include <cstring>
#include <string>

#include "script/commands.h"
#include "time/parse.h"
#include "time/times.h"
#include "tz/tz.h"

namespace vost {

namespace {

const char kInvalidArgs[] = "invalid arguments to time";
const char kOutOfRange[] = "time out of range";

// Sets the variable `name` to the number `v`; false when it cannot be set.
bool set_int_var(Tcl_Interp* interp, const char* name, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", v);
  return Tcl_SetVar(interp, name, buf, 0) != nullptr;
}

// Sets the variables `pre_name` and `post_name` to the texts before and
// after the match, then the result to "1".
int set_pre_post(Tcl_Interp* interp, const std::string& pre,
                 const std::string& post, const char* pre_name,
                 const char* post_name) {
  if (Tcl_SetVar(interp, pre_name, pre.c_str(), 0) == nullptr) {
    set_result(interp, "could not set <pre> result");
    return TCL_ERROR;
  }
  if (Tcl_SetVar(interp, post_name, post.c_str(), 0) == nullptr) {
    set_result(interp, "could not set <post> result");
    return TCL_ERROR;
  }
  set_result(interp, "1");
  return TCL_OK;
}

}  // namespace

/*
 * TimeExtract --
 *   vost_time extract_time TEXT TIMEVAR PREVAR POSTVAR: finds the first time
 *   of day in TEXT ("10:30", "3pm", "noon").
 * Results:
 *   "1" when a time was found, "0" when the text holds none; the error
 *   "could not set <time of day> result" (or <pre>, <post>) when a variable
 *   cannot be set.
 * Side effects:
 *   When a time is found, sets TIMEVAR to its seconds since midnight, PREVAR
 *   to the text before it and POSTVAR to the text after it, in this order,
 *   in the caller's current scope. A failure leaves the variables set before
 *   it with their new values.
 */
static int TimeExtract(Tcl_Interp* interp, const char* argv[]) {
  const char* text = argv[2];
  int seconds;
  TextMatch where;
  if (!FindTimeOfDay(text, seconds, where)) {
    set_result(interp, "0");
    return TCL_OK;
  }
  // Taken before any variable is set: a write trace may run any script.
  const std::string pre(text, where.pre_length);
  const std::string post(text + where.pre_length + where.match_length);
  if (!set_int_var(interp, argv[3], seconds)) {
    set_result(interp, "could not set <time of day> result");
    return TCL_ERROR;
  }
  return set_pre_post(interp, pre, post, argv[4], argv[5]);
}

/*
 * RangeExtract --
 *   vost_time extract_range TEXT STARTVAR FINISHVAR PREVAR POSTVAR: finds the
 *   first time range in TEXT ("3-4pm", "10am-2:00", "9:00 to 17:00").
 * Results:
 *   "1" when a range was found, "0" when the text holds none; the error
 *   "could not set <start time> result" (or <finish time>, <pre>, <post>)
 *   when a variable cannot be set.
 * Side effects:
 *   When a range is found, sets STARTVAR and FINISHVAR to its ends in
 *   seconds since midnight, PREVAR to the text before it and POSTVAR to the
 *   text after it, in this order, in the caller's current scope. A failure
 *   leaves the variables set before it with their new values.
 */
static int RangeExtract(Tcl_Interp* interp, const char* argv[]) {
  const char* text = argv[2];
  int start, finish;
  TextMatch where;
  if (!FindTimeRange(text, start, finish, where)) {
    set_result(interp, "0");
    return TCL_OK;
  }
  const std::string pre(text, where.pre_length);
  const std::string post(text + where.pre_length + where.match_length);
  if (!set_int_var(interp, argv[3], start)) {
    set_result(interp, "could not set <start time> result");
    return TCL_ERROR;
  }
  if (!set_int_var(interp, argv[4], finish)) {
    set_result(interp, "could not set <finish time> result");
    return TCL_ERROR;
  }
  return set_pre_post(interp, pre, post, argv[5], argv[6]);
}

/*
 * TimeCmd --
 *   vost_time now, vost_time zones, vost_time zone, vost_time
 *   date|hour|minute|second|millisecond|split TIME,
 *   vost_time extract_time TEXT TIMEVAR PREVAR POSTVAR, vost_time
 *   extract_range TEXT STARTVAR FINISHVAR PREVAR POSTVAR. Times are seconds
 *   from the process time origin; the extracted ones seconds since midnight.
 * Results:
 *   "now" gives "%f"; "zones" the sorted list of the zone database's
 *   names of places (Europe/Berlin), "zone" the user's zone (that of TZ,
 *   else the system's); "date" a day number; the others "%d" numbers. Errors
 *   "invalid arguments to time", the real conversion's own message, or
 *   "time out of range" for an instant the local-time conversion cannot
 *   break down; "1" or "0" for the extract forms, or their own errors.
 * Side effects:
 *   The first call may take the process time origin; the extract forms set
 *   the variables they are given.
 */
int TimeCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc == 2) {
    if (std::strcmp(argv[1], "now") == 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", Time::Now().Seconds());
      set_result(interp, buf);
      return TCL_OK;
    }
    if (std::strcmp(argv[1], "zones") == 0) {
      Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
      for (const std::string& name : tz::names())
        Tcl_ListObjAppendElement(nullptr, list,
                                 Tcl_NewStringObj(name.data(), static_cast<int>(name.size())));
      Tcl_SetObjResult(interp, list);
      return TCL_OK;
    }
    if (std::strcmp(argv[1], "zone") == 0) {
      const std::string& name = tz::user()->name();
      Tcl_SetObjResult(interp, Tcl_NewStringObj(name.data(), static_cast<int>(name.size())));
      return TCL_OK;
    }
  } else if (argc == 3) {
    double secs;
    if (Tcl_GetDouble(interp, argv[2], &secs) != TCL_OK) return TCL_ERROR;
    const Time t(secs);
    const char* sub = argv[1];
    if (std::strcmp(sub, "date") == 0) {
      Date d;
      if (!t.LocalDate(d)) {
        set_result(interp, kOutOfRange);
        return TCL_ERROR;
      }
      char buf[32];
      std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(d.DayNumber()));
      set_result(interp, buf);
      return TCL_OK;
    }
    const bool known = std::strcmp(sub, "hour") == 0 ||
                       std::strcmp(sub, "minute") == 0 ||
                       std::strcmp(sub, "second") == 0 ||
                       std::strcmp(sub, "millisecond") == 0 ||
                       std::strcmp(sub, "split") == 0;
    if (known) {
      int hour, minute, second, ms;
      if (!t.BreakDownTime(hour, minute, second, ms)) {
        set_result(interp, kOutOfRange);
        return TCL_ERROR;
      }
      if (std::strcmp(sub, "hour") == 0) {
        result_long(interp, hour);
      } else if (std::strcmp(sub, "minute") == 0) {
        result_long(interp, minute);
      } else if (std::strcmp(sub, "second") == 0) {
        result_long(interp, second);
      } else if (std::strcmp(sub, "millisecond") == 0) {
        result_long(interp, ms);
      } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d %d %d %d", hour, minute, second, ms);
        set_result(interp, buf);
      }
      return TCL_OK;
    }
  } else if (argc == 6) {
    if (std::strcmp(argv[1], "extract_time") == 0) return TimeExtract(interp, argv);
  } else if (argc == 7) {
    if (std::strcmp(argv[1], "extract_range") == 0) return RangeExtract(interp, argv);
  }
  set_result(interp, kInvalidArgs);
  return TCL_ERROR;
}

}  // namespace vost
