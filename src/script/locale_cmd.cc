// The vost_locale command: what the user's locale prefers for the first day
// of the week, the clock and the paper, for the preferences of a new
// calendar and the paper of a new printout.
#include "platform/locale.h"
#include "script/commands.h"

namespace vost {

/*
 * LocaleCmd --
 *   vost_locale: the locale's preferences as a dictionary with the keys
 *   "weekstart" (monday or sunday), "clock" (12 or 24) and "paper" (a4 or
 *   letter).
 * Results:
 *   TCL_OK with the dictionary; TCL_ERROR with "wrong # args: should be
 *   \"vost_locale\"" when arguments are given.
 * Side effects:
 *   None.
 */
int LocaleCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  (void)argv;
  if (argc != 1) return result_error(interp, "wrong # args: should be \"vost_locale\"");
  const platform::LocalePreferences p = platform::locale_preferences();
  set_result(interp, "");
  Tcl_AppendElement(interp, "weekstart");
  Tcl_AppendElement(interp, p.monday_first ? "monday" : "sunday");
  Tcl_AppendElement(interp, "clock");
  Tcl_AppendElement(interp, p.am_pm ? "12" : "24");
  Tcl_AppendElement(interp, "paper");
  Tcl_AppendElement(interp, p.letter_paper ? "letter" : "a4");
  return TCL_OK;
}

}  // namespace vost
