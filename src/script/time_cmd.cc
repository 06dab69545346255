// The vost_time command: the current time and the local date and clock
// reading of a time.
#include <cstdio>
#include <cstring>

#include "script/commands.h"
#include "time/times.h"

namespace vost {

namespace {

const char kInvalidArgs[] = "invalid arguments to time";
const char kOutOfRange[] = "time out of range";

void set_int(Tcl_Interp* interp, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d", v);
  set_result(interp, buf);
}

}  // namespace

/*
 * TimeCmd --
 *   vost_time now, vost_time date|hour|minute|second|millisecond|split TIME.
 *   Times are seconds from the process time origin.
 * Results:
 *   "now" gives "%f"; "date" a day number; the others "%d" numbers. Errors
 *   "invalid arguments to time", the real conversion's own message, or
 *   "time out of range" for an instant the local-time conversion cannot
 *   break down.
 * Side effects:
 *   The first call may take the process time origin.
 */
int TimeCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc == 2) {
    if (std::strcmp(argv[1], "now") == 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", Time::Now().Seconds());
      set_result(interp, buf);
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
        set_int(interp, hour);
      } else if (std::strcmp(sub, "minute") == 0) {
        set_int(interp, minute);
      } else if (std::strcmp(sub, "second") == 0) {
        set_int(interp, second);
      } else if (std::strcmp(sub, "millisecond") == 0) {
        set_int(interp, ms);
      } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d %d %d %d", hour, minute, second, ms);
        set_result(interp, buf);
      }
      return TCL_OK;
    }
  }
  set_result(interp, kInvalidArgs);
  return TCL_ERROR;
}

}  // namespace vost
