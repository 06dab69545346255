#include "script/object.h"

#include <charconv>
#include <cstdio>

#include "base/check.h"
#include "script/cal_tcl.h"

namespace vost {

namespace {

int handle_counter = 0;  // only grows

std::string next_handle() {
  char text[24] = "h";
  const std::to_chars_result end = std::to_chars(text + 1, text + sizeof text, ++handle_counter);
  return std::string(text, static_cast<size_t>(end.ptr - text));
}

}  // namespace

Object::Object(Tcl_Interp* interp, const char* type)
    : type_(type), handle_(next_handle()), interp_(interp), command_(nullptr) {
  create_command();
}

Object::Object(Tcl_Interp* interp, const char* type, const char* handle)
    : type_(type), handle_(handle), interp_(interp), command_(nullptr) {
  create_command();
}

void Object::create_command() {
  command_ = Tcl_CreateCommand(interp_, handle_.c_str(), ObjectCmd, this,
                               ObjectCmdDeleted);
}

Object::~Object() {
  destroying_ = true;
  delete_command();
}

void Object::delete_command() {
  if (command_ != nullptr) {
    Tcl_Command command = command_;
    command_ = nullptr;
    const bool was = destroying_;
    destroying_ = true;  // the deletion callback must not destroy us
    Tcl_DeleteCommandFromToken(interp_, command);
    destroying_ = was;
  }
}

int Object::method(int, const char*[]) {
  Tcl_SetObjResult(interp_, Tcl_NewStringObj("Object has no methods", -1));
  return TCL_ERROR;
}

Object* Object::find(Tcl_Interp* interp, const char* handle) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, handle, &info)) return nullptr;
  if (info.isNativeObjectProc || info.proc != ObjectCmd) return nullptr;
  return static_cast<Object*>(info.clientData);
}

/*
 * ObjectCmd --
 *   The procedure behind every object command: hands the words to the
 *   object's method.
 * Results:
 *   The method's code and result.
 * Side effects:
 *   Whatever the method does.
 */
int Object::ObjectCmd(ClientData data, Tcl_Interp* interp, int argc,
                      const char* argv[]) {
  Object* object = static_cast<Object*>(data);
  VOST_CHECK(object->tcl() == interp, "object");
  return object->method(argc, argv);
}

// The command went away: by script ("rename h1 {}"), after which the object
// lives on without a command, or with its interpreter, which takes the
// object along.
void Object::ObjectCmdDeleted(ClientData data) {
  Object* object = static_cast<Object*>(data);
  object->command_ = nullptr;
  if (!object->destroying_ && Tcl_InterpDeleted(object->interp_))
    object->interp_deleted();
}

void Object::interp_deleted() { delete this; }

int dispatch_error(Tcl_Interp* interp, const char* message) {
  Tcl_SetObjResult(interp, Tcl_NewStringObj(message, -1));
  return TCL_ERROR;
}

void fire_trigger(Tcl_Interp* interp, const char* event, const char* arg) {
  // Every change announced may move working days (a holiday notice, an
  // added item, a reread).
  Calendar_Tcl::note_change();
  Tcl_Obj* script = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(script);
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj("trigger", -1));
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj("fire", -1));
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj(event, -1));
  if (arg != nullptr)
    Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj(arg, -1));
  if (Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL) == TCL_ERROR) {
    std::fprintf(stderr, "vost: trigger error: %s\n", Tcl_GetStringResult(interp));
    std::fflush(stderr);
  }
  Tcl_DecrRefCount(script);
}

}  // namespace vost
