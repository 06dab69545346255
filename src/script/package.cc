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

void register_core_commands(Tcl_Interp* interp) {
  Tcl_CreateCommand(interp, "calendar", CalendarCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "notice", NoticeCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "appointment", AppointmentCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "date", DateCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_time", TimeCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "de_monthdays", DeMonthDaysCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "hilite_loop", HiliteLoopCmd, nullptr, nullptr);
  Tcl_CreateCommand(interp, "vost_locale", LocaleCmd, nullptr, nullptr);
}

// Whether the build checks for leaks at exit (the sanitizer build).
#if defined(__SANITIZE_ADDRESS__)
#define VOST_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOST_LEAK_CHECK 1
#endif
#endif

void init_package() {
#if defined(VOST_LEAK_CHECK)
  static bool exit_handler = false;
  if (!exit_handler) {
    // The calendars and items still open when the process exits are freed
    // with it, so that the leak check sees only true leaks. Elsewhere the
    // system takes them back with the process: nothing is saved at exit,
    // and freeing a large calendar item by item would only delay the end.
    Tcl_CreateExitHandler(
        [](ClientData) {
          vost::Calendar_Tcl::close_all();
          vost::Item_Tcl::delete_all();
        },
        nullptr);
    exit_handler = true;
  }
#endif
}

}  // namespace vost

/*
 * Vostcore_Init --
 *   Package entry for "load" of the core module, for programs that only
 *   read calendars and list them (the display-free lister): initialises
 *   the stubs table and registers the commands of calendars, items, dates,
 *   times and the locale, without iCalendar exchange, notifications and
 *   sync, and so without the libraries those need.
 * Results:
 *   TCL_OK, or TCL_ERROR when the interpreter's Tcl is too old.
 * Side effects:
 *   Creates the commands and provides the package vost::core.
 */
extern "C" DLLEXPORT int Vostcore_Init(Tcl_Interp* interp) {
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr) return TCL_ERROR;
  vost::init_package();
  vost::register_core_commands(interp);
  return Tcl_PkgProvide(interp, "vost::core", VOST_VERSION);
}
