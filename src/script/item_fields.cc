// The item methods for where an item takes place and its notes, which the
// item keeps among its options (item.h).
#include <string>

#include "calendar/item.h"
#include "script/commands.h"
#include "script/item_methods.h"
#include "script/item_tcl.h"
#include "script/tcl_text.h"

namespace vost {

/*
 * ItemLocation, ItemNotes --
 *   "$item location ?TEXT?", "$item notes ?TEXT?": where the item takes
 *   place, and notes beside its text. Any text; the empty text removes it.
 * Results:
 *   The text (empty when the item has none); "item is in readonly calendar".
 * Side effects:
 *   Setting marks the file dirty and fires "change".
 */
VOST_ITEM_METHOD(ItemLocation) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->location());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_location(engine_text_keeping(argv[0], item->location()));
  item_changed(interp, object, "change");
  return result_empty(interp);
}

VOST_ITEM_METHOD(ItemNotes) {
  Item* item = object->value();
  if (argc == 0) return text_result(interp, item->notes());
  if (!may_modify(interp, object)) return TCL_ERROR;
  item->set_notes(engine_text_keeping(argv[0], item->notes()));
  item_changed(interp, object, "change");
  return result_empty(interp);
}

}  // namespace vost
