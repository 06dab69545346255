// Occurrence queries and loops of calendar objects.
#include "script/cal_methods.h"
#include "script/commands.h"

namespace vost {

namespace {

int not_yet(Tcl_Interp* interp) {
  set_result(interp, "unknown command");
  return TCL_ERROR;
}

}  // namespace

#define VOST_NOT_YET(name) \
  VOST_CAL_METHOD(name) {   \
    (void)object;           \
    (void)argc;             \
    (void)argv;             \
    return not_yet(interp); \
  }

VOST_NOT_YET(CalQuery)
VOST_NOT_YET(CalListing)
VOST_NOT_YET(CalLoop)
VOST_NOT_YET(CalInCalendar)
VOST_NOT_YET(CalLoopForward)
VOST_NOT_YET(CalLoopBackward)

}  // namespace vost
