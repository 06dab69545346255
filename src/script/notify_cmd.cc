// The vost_notify command: reminders shown by the desktop's notification
// service, with buttons whose choice comes back to a script. One notifier
// serves the process; its bus connection is watched by Tcl's event loop
// once a handler is set.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "notify/desktop_notifier.h"
#include "script/commands.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

const char kUsage[] =
    "wrong # args: should be \"vost_notify available|send|close|handler ...\"";

struct NotifyState {
  notify::DesktopNotifier notifier;
  Tcl_Interp* interp = nullptr;  // where the handler runs
  std::string handler;            // the handler's command prefix, or ""
  int watched_fd = -1;            // the descriptor with a file handler
  bool idle_pending = false;
};

NotifyState& State() {
  static NotifyState* state = new NotifyState;
  return *state;
}

// Text from Tcl's internal form to UTF-8 for the bus (which refuses a
// string that is no UTF-8, such as a lone surrogate half), and back.
std::string ToUtf8(const char* text) { return engine_text(text); }

void FromUtf8(Tcl_DString* ds, const std::string& text) {
  Tcl_Encoding utf8 = Tcl_GetEncoding(nullptr, "utf-8");
  Tcl_ExternalToUtfDString(utf8, text.data(), static_cast<int>(text.size()), ds);
  Tcl_FreeEncoding(utf8);
}

void Watch();

// Runs the handler for every event the bus has brought, each as the
// handler's words followed by "action ID KEY" or "closed ID REASON".
void Deliver() {
  NotifyState& s = State();
  for (const notify::Event& e : s.notifier.read_events()) {
    if (s.handler.empty() || s.interp == nullptr) continue;
    Tcl_DString script;
    Tcl_DStringInit(&script);
    Tcl_DStringAppend(&script, s.handler.c_str(), -1);
    char id[16];
    std::snprintf(id, sizeof id, "%u", e.id);
    if (e.kind == notify::Event::kAction) {
      Tcl_DStringAppendElement(&script, "action");
      Tcl_DStringAppendElement(&script, id);
      Tcl_DString key;
      FromUtf8(&key, e.action);
      Tcl_DStringAppendElement(&script, Tcl_DStringValue(&key));
      Tcl_DStringFree(&key);
    } else {
      char reason[16];
      std::snprintf(reason, sizeof reason, "%u", e.reason);
      Tcl_DStringAppendElement(&script, "closed");
      Tcl_DStringAppendElement(&script, id);
      Tcl_DStringAppendElement(&script, reason);
    }
    Tcl_Interp* interp = s.interp;
    Tcl_Preserve(interp);
    if (Tcl_EvalEx(interp, Tcl_DStringValue(&script), -1, TCL_EVAL_GLOBAL) != TCL_OK)
      Tcl_BackgroundError(interp);
    Tcl_Release(interp);
    Tcl_DStringFree(&script);
  }
  Watch();
}

void OnReadable(ClientData, int) { Deliver(); }

void OnIdle(ClientData) {
  State().idle_pending = false;
  Deliver();
}

// Keeps a file handler on the bus connection while a handler is set, and
// looks again once the loop is idle when libdbus already holds messages.
void Watch() {
  NotifyState& s = State();
  const int fd = s.handler.empty() ? -1 : s.notifier.fd();
  if (fd != s.watched_fd) {
    if (s.watched_fd >= 0) Tcl_DeleteFileHandler(s.watched_fd);
    if (fd >= 0) Tcl_CreateFileHandler(fd, TCL_READABLE, OnReadable, nullptr);
    s.watched_fd = fd;
  }
  if (fd >= 0 && s.notifier.has_pending() && !s.idle_pending) {
    s.idle_pending = true;
    Tcl_DoWhenIdle(OnIdle, nullptr);
  }
}

int Send(Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc < 4 || argc % 2 != 0)
    return result_error(interp,
                        "wrong # args: should be \"vost_notify send summary body "
                        "?-actions list? ?-timeout ms? ?-urgent boolean? ?-replaces id?\"");
  notify::Notification n;
  n.summary = ToUtf8(argv[2]);
  n.body = ToUtf8(argv[3]);
  for (int i = 4; i < argc; i += 2) {
    const char* opt = argv[i];
    const char* val = argv[i + 1];
    if (std::strcmp(opt, "-actions") == 0) {
      int count = 0;
      const char** words = nullptr;
      if (Tcl_SplitList(interp, val, &count, &words) != TCL_OK) return TCL_ERROR;
      if (count % 2 != 0) {
        Tcl_Free(reinterpret_cast<char*>(words));
        return result_error(interp, "-actions needs pairs of key and label");
      }
      for (int k = 0; k < count; k += 2)
        n.actions.emplace_back(ToUtf8(words[k]), ToUtf8(words[k + 1]));
      Tcl_Free(reinterpret_cast<char*>(words));
    } else if (std::strcmp(opt, "-timeout") == 0) {
      int ms = 0;
      if (Tcl_GetInt(interp, val, &ms) != TCL_OK) return TCL_ERROR;
      n.timeout_ms = ms < 0 ? -1 : ms;
    } else if (std::strcmp(opt, "-urgent") == 0) {
      int b = 0;
      if (Tcl_GetBoolean(interp, val, &b) != TCL_OK) return TCL_ERROR;
      n.urgent = b != 0;
    } else if (std::strcmp(opt, "-replaces") == 0) {
      int id = 0;
      if (Tcl_GetInt(interp, val, &id) != TCL_OK) return TCL_ERROR;
      n.replaces_id = id < 0 ? 0 : static_cast<uint32_t>(id);
    } else {
      std::string msg = "bad option \"";
      msg += opt;
      msg += "\": must be -actions, -timeout, -urgent or -replaces";
      return result_error(interp, msg.c_str());
    }
  }
  std::string error;
  const uint32_t id = State().notifier.notify(n, &error);
  Watch();
  if (id == 0) return result_error(interp, error.c_str());
  return result_long(interp, static_cast<long>(id));
}

}  // namespace

/*
 * NotifyCmd --
 *   vost_notify available: 1 when a notification service answers on the
 *     session bus, else 0.
 *   vost_notify send SUMMARY BODY ?-actions {KEY LABEL ...}? ?-timeout MS?
 *     ?-urgent BOOLEAN? ?-replaces ID?: shows a notification; its id.
 *   vost_notify close ID: withdraws one.
 *   vost_notify handler ?COMMAND?: the command prefix that hears what
 *     becomes of the notifications, with "action ID KEY" or "closed ID
 *     REASON" appended (REASON 1 expired, 2 dismissed, 3 withdrawn); ""
 *     for none. Without COMMAND, the current one.
 * Results:
 *   TCL_OK with the answer; TCL_ERROR with the reason when there is no
 *   service or it fails, or for wrong arguments.
 * Side effects:
 *   Connects to the session bus on first use; a handler watches the
 *   connection in the event loop and runs at global level, its errors
 *   reported as background errors.
 */
int NotifyCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc < 2) return result_error(interp, kUsage);
  NotifyState& s = State();
  const char* sub = argv[1];
  if (std::strcmp(sub, "available") == 0) {
    if (argc != 2) return result_error(interp, "wrong # args: should be \"vost_notify available\"");
    std::string error;
    const bool ok = s.notifier.connect(&error);
    Watch();
    return result_bool(interp, ok);
  }
  if (std::strcmp(sub, "send") == 0) return Send(interp, argc, argv);
  if (std::strcmp(sub, "close") == 0) {
    int id = 0;
    if (argc != 3) return result_error(interp, "wrong # args: should be \"vost_notify close id\"");
    if (Tcl_GetInt(interp, argv[2], &id) != TCL_OK) return TCL_ERROR;
    std::string error;
    if (!s.notifier.close(static_cast<uint32_t>(id), &error))
      return result_error(interp, error.c_str());
    Watch();
    return result_empty(interp);
  }
  if (std::strcmp(sub, "handler") == 0) {
    if (argc > 3)
      return result_error(interp, "wrong # args: should be \"vost_notify handler ?command?\"");
    if (argc == 3) {
      if (s.interp != interp) {
        // A handler never outlives its interpreter.
        Tcl_CallWhenDeleted(
            interp,
            [](ClientData, Tcl_Interp*) {
              State().handler.clear();
              State().interp = nullptr;
              Watch();
            },
            nullptr);
      }
      s.handler = argv[2];
      s.interp = interp;
      Watch();
    }
    set_result(interp, s.handler.c_str());
    return TCL_OK;
  }
  return result_error(interp, kUsage);
}

}  // namespace vost
