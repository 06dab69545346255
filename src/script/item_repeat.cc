// The repetition methods of item objects.
#include "script/item_methods.h"
#include "script/commands.h"

namespace vost {

namespace {

int not_yet(Tcl_Interp* interp) {
  set_result(interp, "unknown command");
  return TCL_ERROR;
}

}  // namespace

#define VOST_NOT_YET(name) \
  VOST_ITEM_METHOD(name) {  \
    (void)object;           \
    (void)argc;             \
    (void)argv;             \
    return not_yet(interp); \
  }

VOST_NOT_YET(ItemContains)
VOST_NOT_YET(ItemFirst)
VOST_NOT_YET(ItemNext)
VOST_NOT_YET(ItemRange)
VOST_NOT_YET(ItemType)
VOST_NOT_YET(ItemDescribeRepeat)
VOST_NOT_YET(ItemDate)
VOST_NOT_YET(ItemDayRepeat)
VOST_NOT_YET(ItemMonthRepeat)
VOST_NOT_YET(ItemMonthDay)
VOST_NOT_YET(ItemMonthLastDay)
VOST_NOT_YET(ItemMonthWorkDay)
VOST_NOT_YET(ItemMonthLastWorkDay)
VOST_NOT_YET(ItemMonthWeekDay)
VOST_NOT_YET(ItemMonthLastWeekDay)
VOST_NOT_YET(ItemWeekDays)
VOST_NOT_YET(ItemStart)
VOST_NOT_YET(ItemFinish)
VOST_NOT_YET(ItemDeleteOn)

}  // namespace vost
