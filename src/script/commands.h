// The script commands of the calendar and their registration. Every command
// uses the string-argument interface and has no client data.
#ifndef VOST_SCRIPT_COMMANDS_H_
#define VOST_SCRIPT_COMMANDS_H_

#include <tcl.h>

namespace vost {

int CalendarCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int NoticeCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int AppointmentCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int DateCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int TimeCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int DeMonthDaysCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int HiliteLoopCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int IcalExportCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int IcalImportCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int LocaleCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int NotifyCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int SyncCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);
int WriteFileCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]);

// Registers the commands in their fixed order (calendar, notice,
// appointment, date, vost_time, de_monthdays, hilite_loop; those that
// exist), then the locale's; register_commands also those of iCalendar
// exchange, notifications, sync and vost_write_file (package_full.cc).
// The interpreter's stubs table must be initialised.
void register_core_commands(Tcl_Interp* interp);
void register_commands(Tcl_Interp* interp);

// What a package entry does once per process before it registers the
// commands: the exit handler that frees what is still open.
void init_package();

// Sets the interpreter's result to a copy of `text`.
void set_result(Tcl_Interp* interp, const char* text);

// Result helpers shared by the command procedures: each sets the result and
// answers the code to return.
int result_empty(Tcl_Interp* interp);                      // "", TCL_OK
int result_error(Tcl_Interp* interp, const char* message);  // TCL_ERROR
int result_bool(Tcl_Interp* interp, bool value);           // "1" or "0"
int result_long(Tcl_Interp* interp, long value);           // "%ld"

}  // namespace vost

#endif  // VOST_SCRIPT_COMMANDS_H_
