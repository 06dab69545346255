// An Item_Tcl is the one script object of an engine item: the command "hN"
// whose methods read and change the item. It remembers the calendar file
// that holds the item, or none for an item that belongs to no calendar.
#ifndef VOST_SCRIPT_ITEM_TCL_H_
#define VOST_SCRIPT_ITEM_TCL_H_

#include <cstdint>
#include <memory>

#include "script/object.h"

namespace vost {

class CalFile;
class Item;

class Item_Tcl : public Object {
 public:
  // Makes the object of `item`, held by the calendar of `file`, with the
  // next generated handle.
  Item_Tcl(Tcl_Interp* interp, Item* item, CalFile* file);
  // Makes the object of a new item that belongs to no calendar; the object
  // holds it until its delete method or until a calendar takes it over.
  Item_Tcl(Tcl_Interp* interp, std::unique_ptr<Item> item);
  // Frees the item only when no calendar holds it: a calendar frees its own
  // items.
  ~Item_Tcl() override;

  int method(int argc, const char* argv[]) override;

  Item* value() const { return item_; }
  CalFile* file() const { return file_; }

  // Hands the item to the calendar of `file`, which the caller then gives
  // the returned item to. Requires that the object holds the item itself.
  std::unique_ptr<Item> move_into(CalFile* file);
  // Takes the item back from the calendar that held it (the caller removed
  // it there); the object then belongs to no file.
  void take_back(std::unique_ptr<Item> item);
  // Puts `replacement` in the place of the object's item (in its calendar,
  // or as the item the object holds) and frees the old item; the object and
  // its handle stay.
  void replace_item(std::unique_ptr<Item> replacement);
  // The calendar that held the item went away together with the item.
  void forget_file() { file_ = nullptr; }
  // A number that no other item object of this process ever had: an entry
  // that holds it can ask find_serial whether its object still exists.
  uint64_t serial() const { return serial_; }

  // The handle as a Tcl object, made at the first call and kept with the
  // object (a query hands the same one to every body run). The caller
  // takes its own reference when it keeps it.
  Tcl_Obj* handle_obj();

  // The object of `item`, or null.
  static Item_Tcl* find(const Item* item);
  // `count` more item objects are about to be made: the registry makes
  // room for them at once.
  static void expect(int count);
  // Deletes every item object of the process, with the items no calendar
  // holds (at exit, after the calendars are closed).
  static void delete_all();
  // The live object with that serial, or null.
  static Item_Tcl* find_serial(uint64_t serial);
  // How many item objects this process has destroyed so far: serials taken
  // while it stays the same all still name live objects, without a look-up.
  static uint64_t destroyed_count() { return destroyed_; }
  // The item object named by `handle`, or null for anything else (an
  // ordinary command, a calendar object).
  static Item_Tcl* find_handle(Tcl_Interp* interp, const char* handle);

 private:
  void register_object();

  Item* item_;
  CalFile* file_;
  std::unique_ptr<Item> owned_;  // the item, while no calendar holds it
  uint64_t serial_;
  Tcl_Obj* handle_obj_ = nullptr;
  static uint64_t destroyed_;
};

// Fires `event` with the item's handle when the item is in a calendar file;
// items outside every calendar fire nothing.
void item_changed(Tcl_Interp* interp, Item_Tcl* object, const char* event);

// The guard every changing item method passes first. Refuses, with the
// result "item is in readonly calendar", an item of a read-only calendar;
// otherwise marks the item's file dirty (before the change is made) and
// allows it. Items in no file are always allowed.
bool may_modify(Tcl_Interp* interp, Item_Tcl* object);

}  // namespace vost

#endif  // VOST_SCRIPT_ITEM_TCL_H_
