// An Object is a script-visible calendar or item: a Tcl command named by the
// object's handle whose first argument names a method. This module holds
// what all of them share: handles, the one object command procedure, method
// tables with their dispatcher, and the change notification.
#ifndef VOST_SCRIPT_OBJECT_H_
#define VOST_SCRIPT_OBJECT_H_

#include <tcl.h>

#include <cstring>
#include <string>

namespace vost {

class Object {
 public:
  // Registers a command named by the next generated handle ("h1", "h2",
  // ...; handles are never reused while the process runs). `type` is a
  // string that lives as long as the process (a literal).
  Object(Tcl_Interp* interp, const char* type);
  // Registers a command named `handle`; an existing command of that name is
  // replaced, as Tcl does.
  Object(Tcl_Interp* interp, const char* type, const char* handle);
  // Deletes the object's command, wherever a rename has put it.
  virtual ~Object();

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Handles one call of the object's command: argv[0] is the command name,
  // argv[1] the method. The base has no methods.
  virtual int method(int argc, const char* argv[]);

  Tcl_Interp* tcl() const { return interp_; }
  const char* handle() const { return handle_.c_str(); }
  const char* type() const { return type_; }

  // The object whose command is registered as `handle`, or null. The object
  // stays valid until the next script evaluation, which may delete it.
  static Object* find(Tcl_Interp* interp, const char* handle);

 protected:
  // Called when the interpreter is being deleted and takes the object's
  // command with it. The base destroys the object, so that nothing outlives
  // the interpreter it belongs to.
  virtual void interp_deleted();
  // Deletes the object's command now, ahead of the object.
  void delete_command();

 private:
  static int ObjectCmd(ClientData data, Tcl_Interp* interp, int argc,
                       const char* argv[]);
  static void ObjectCmdDeleted(ClientData data);
  void create_command();

  const char* type_;
  std::string handle_;
  Tcl_Interp* interp_;
  // The command while it exists. A script may delete it ("rename h1 {}");
  // the object then lives on without a command, and a renamed command still
  // belongs to the object and is deleted with it.
  Tcl_Command command_;
  bool destroying_ = false;
};

// One row of a method table; a table ends with a row whose name is null.
// `max` -1 means no limit. The handler gets the words after the method name.
template <class T>
struct MethodRow {
  const char* name;
  int min;
  int max;
  int (*handler)(T* object, Tcl_Interp* interp, int argc, const char* argv[]);
};

// Finds the method named by argv[1] and checks its argument count.
// Results: the handler's code, or TCL_ERROR with "invalid command" (no
// method word), "unknown command", "not enough arguments" or "too many
// arguments".
template <class T>
int dispatch(const MethodRow<T>* table, T* object, Tcl_Interp* interp,
             int argc, const char* argv[]);

// Evaluates "trigger fire EVENT ?ARG?" to tell the script library of a
// change. A failing trigger is reported on standard error as
// "vost: trigger error: %s\n" and never fails the caller, which sets its own
// result afterwards. `arg` may be null.
void fire_trigger(Tcl_Interp* interp, const char* event, const char* arg);

// Fixed dispatcher texts, shared by the template instances.
int dispatch_error(Tcl_Interp* interp, const char* message);

template <class T>
int dispatch(const MethodRow<T>* table, T* object, Tcl_Interp* interp,
             int argc, const char* argv[]) {
  if (argc < 2) return dispatch_error(interp, "invalid command");
  const char* name = argv[1];
  const int count = argc - 2;
  for (const MethodRow<T>* row = table; row->name != nullptr; row++) {
    if (std::strcmp(row->name, name) == 0) {
      if (count < row->min) return dispatch_error(interp, "not enough arguments");
      if (row->max >= 0 && count > row->max)
        return dispatch_error(interp, "too many arguments");
      return row->handler(object, interp, count, argv + 2);
    }
  }
  return dispatch_error(interp, "unknown command");
}

}  // namespace vost

#endif  // VOST_SCRIPT_OBJECT_H_
