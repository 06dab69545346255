// The method handlers of item objects, shared between item_tcl.cc (the
// property methods and the method table) and item_repeat.cc (the repetition
// methods). Each gets the words after the method name.
#ifndef VOST_SCRIPT_ITEM_METHODS_H_
#define VOST_SCRIPT_ITEM_METHODS_H_

#include <tcl.h>

namespace vost {

class Item_Tcl;

#define VOST_ITEM_METHOD(name) \
  int name(Item_Tcl* object, Tcl_Interp* interp, int argc, const char* argv[])

VOST_ITEM_METHOD(ItemContains);
VOST_ITEM_METHOD(ItemTimezone);
VOST_ITEM_METHOD(ItemLocalTime);
VOST_ITEM_METHOD(ItemShownOn);
VOST_ITEM_METHOD(ItemFirst);
VOST_ITEM_METHOD(ItemNext);
VOST_ITEM_METHOD(ItemRange);
VOST_ITEM_METHOD(ItemType);
VOST_ITEM_METHOD(ItemDescribeRepeat);
VOST_ITEM_METHOD(ItemDate);
VOST_ITEM_METHOD(ItemDayRepeat);
VOST_ITEM_METHOD(ItemMonthRepeat);
VOST_ITEM_METHOD(ItemMonthDay);
VOST_ITEM_METHOD(ItemMonthLastDay);
VOST_ITEM_METHOD(ItemMonthWorkDay);
VOST_ITEM_METHOD(ItemMonthLastWorkDay);
VOST_ITEM_METHOD(ItemMonthWeekDay);
VOST_ITEM_METHOD(ItemMonthLastWeekDay);
VOST_ITEM_METHOD(ItemWeekDays);
VOST_ITEM_METHOD(ItemStart);
VOST_ITEM_METHOD(ItemFinish);
VOST_ITEM_METHOD(ItemDeleteOn);
VOST_ITEM_METHOD(ItemCount);
VOST_ITEM_METHOD(ItemWeekRepeat);
VOST_ITEM_METHOD(ItemWeekSet);
VOST_ITEM_METHOD(ItemMonthSet);
VOST_ITEM_METHOD(ItemMonthWeekDays);
VOST_ITEM_METHOD(ItemLocation);
VOST_ITEM_METHOD(ItemNotes);
VOST_ITEM_METHOD(ItemConvert);
VOST_ITEM_METHOD(ItemDays);
VOST_ITEM_METHOD(ItemSpanStart);
VOST_ITEM_METHOD(ItemDetach);
VOST_ITEM_METHOD(ItemSplit);
VOST_ITEM_METHOD(ItemSeries);
VOST_ITEM_METHOD(ItemOverrides);
VOST_ITEM_METHOD(ItemCopyDates);

}  // namespace vost

#endif  // VOST_SCRIPT_ITEM_METHODS_H_
