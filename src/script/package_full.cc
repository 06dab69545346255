// The whole vost package: the core commands and those that exchange with
// the world outside the calendar files (iCalendar files, desktop
// notifications, calendar servers) and the crash-safe writing of the
// library's own files, for the program and for tclsh.
#include "script/commands.h"

namespace vost {

void register_commands(Tcl_Interp* interp) {
  register_core_commands(interp);
  Tcl_CreateCommand(interp, "ical_export", IcalExportCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "ical_import", IcalImportCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_notify", NotifyCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_sync", SyncCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_write_file", WriteFileCmd, nullptr, nullptr);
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
  vost::init_package();
  vost::register_commands(interp);
  return Tcl_PkgProvide(interp, "vost", VOST_VERSION);
}
