// The vost Tcl package: registers the calendar's script commands in an
// interpreter, for plain tclsh (load) and for the executable alike.
#include "script/commands.h"

#include <cstdio>

#include "script/cal_tcl.h"
#include "script/item_tcl.h"

namespace vost {

void set_result(Tcl_Interp* interp, const char* text) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
}

int result_empty(Tcl_Interp* interp) {
  Tcl_ResetResult(interp);
  return TCL_OK;
}

int result_error(Tcl_Interp* interp, const char* message) {
  set_result(interp, message);
  return TCL_ERROR;
}

int result_bool(Tcl_Interp* interp, bool value) {
  set_result(interp, value ? "1" : "0");
  return TCL_OK;
}

int result_long(Tcl_Interp* interp, long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld", value);
  set_result(interp, buf);
  return TCL_OK;
}

void register_commands(Tcl_Interp* interp) {
  Tcl_CreateCommand(interp, "calendar", CalendarCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "notice", NoticeCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "appointment", AppointmentCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "date", DateCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_time", TimeCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "de_monthdays", DeMonthDaysCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "hilite_loop", HiliteLoopCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "ical_export", IcalExportCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "ical_import", IcalImportCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_locale", LocaleCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_notify", NotifyCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_sync", SyncCmd, nullptr, nullptr);
}

}  // namespace vost

/*
 * Vost_Init --
 *   Package entry for "load": initialises the stubs table and registers the
 *   script commands.
 * Results:
 *   TCL_OK, or TCL_ERROR when the interpreter's Tcl is too old.
 * Side effects:
 *   Creates the commands and provides the package vost at the program's version.
 */
extern "C" DLLEXPORT int Vost_Init(Tcl_Interp* interp) {
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
  static bool exit_handler = false;
  if (!exit_handler) {
    // The calendars and items still open when the process exits are freed
    // with it, so that a leak check sees only true leaks.
    Tcl_CreateExitHandler(
        [](ClientData) {
          vost::Calendar_Tcl::close_all();
          vost::Item_Tcl::delete_all();
        },
        nullptr);
    exit_handler = true;
  }
  vost::register_commands(interp);
  return Tcl_PkgProvide(interp, "vost", VOST_VERSION);
}
