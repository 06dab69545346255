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

// Registers the commands in their fixed order (calendar, notice,
// appointment, date, vost_time, de_monthdays, hilite_loop; those that
// exist). The interpreter's stubs table must be initialised.
void register_commands(Tcl_Interp* interp);

// Sets the interpreter's result to a copy of `text`.
void set_result(Tcl_Interp* interp, const char* text);

}  // namespace vost

#endif  // VOST_SCRIPT_COMMANDS_H_
