// The query and loop methods of calendar objects (collect.cc, listing_days.cc), shared with
// the method table in cal_tcl.cc. Each gets the words after the method name.
#ifndef VOST_SCRIPT_CAL_METHODS_H_
#define VOST_SCRIPT_CAL_METHODS_H_

#include <tcl.h>

namespace vost {

class Calendar_Tcl;

#define VOST_CAL_METHOD(name) \
  int name(Calendar_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[])

VOST_CAL_METHOD(CalQuery);
VOST_CAL_METHOD(CalListing);
VOST_CAL_METHOD(CalLoop);
VOST_CAL_METHOD(CalInCalendar);
VOST_CAL_METHOD(CalLoopForward);
VOST_CAL_METHOD(CalLoopBackward);
VOST_CAL_METHOD(CalQueryDays);
VOST_CAL_METHOD(CalListingDays);
VOST_CAL_METHOD(CalListingText);

}  // namespace vost

#endif  // VOST_SCRIPT_CAL_METHODS_H_
