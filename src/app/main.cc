// Process entry of the calendar program: sets up the process, creates the
// interpreter and hands it to Tk's main entry with the application
// initialisation, which builds the calendar's script world and starts the
// script library.
#include <tcl.h>
#include <tk.h>

#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/bitmaps.h"
#include "app/builtin_texts.h"
#include "platform/platform.h"

extern "C" int Vost_Init(Tcl_Interp* interp);

namespace vost {

namespace {

bool tk_up = false;  // Tk_Init succeeded: a Tk message box can be shown

/*
 * Fail --
 *   Reports a start-up failure: the beep, the caption and the interpreter's
 *   result on standard error, and a Tk message box when Tk is up (unless
 *   VOST_NO_DIALOGS is set, for unattended runs).
 * Results:
 *   Does not return: the process ends with exit code 1.
 */
[[noreturn]] void Fail(Tcl_Interp* interp) {
  const std::string text = Tcl_GetStringResult(interp);
  platform::beep();
  platform::report_fatal("Error in Wish", text.c_str());
  if (tk_up) Tcl_EvalEx(interp, "bell", -1, TCL_EVAL_GLOBAL);
  if (tk_up && std::getenv("VOST_NO_DIALOGS") == nullptr) {
    Tcl_Obj* cmd = Tcl_NewListObj(0, nullptr);
    const char* words[] = {"tk_messageBox", "-icon", "error", "-type", "ok",
                           "-title", "Error in Wish", "-message"};
    for (const char* w : words)
      Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj(w, -1));
    Tcl_ListObjAppendElement(nullptr, cmd, Tcl_NewStringObj(text.c_str(), -1));
    Tcl_IncrRefCount(cmd);
    Tcl_EvalObjEx(interp, cmd, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(cmd);
  }
  platform::exit_now(1);
}

/*
 * Panic --
 *   Tcl's fatal-error hook: formats the message into a bounded buffer
 *   (longer messages are cut), reports it and ends the process.
 */
[[noreturn]] void Panic(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  platform::beep();
  platform::report_fatal("Fatal Error in Wish", buf);
  platform::exit_now(1);
}

// Evaluates a built-in text: its lines joined, each followed by a newline.
int EvalText(Tcl_Interp* interp, const char* const* lines) {
  Tcl_DString script;
  Tcl_DStringInit(&script);
  for (; *lines != nullptr; lines++) {
    Tcl_DStringAppend(&script, *lines, -1);
    Tcl_DStringAppend(&script, "\n", 1);
  }
  const int code = Tcl_EvalEx(interp, Tcl_DStringValue(&script),
                              Tcl_DStringLength(&script), TCL_EVAL_GLOBAL);
  Tcl_DStringFree(&script);
  return code;
}

/*
 * AppInit --
 *   Tk's application initialisation: Tcl and Tk, the bitmaps, the built-in
 *   texts, the commands, the start-up script and vost_init, the hidden
 *   console, then the script library's vost_tk_script.
 * Results:
 *   TCL_OK; on any failure the process ends through Fail.
 */
int AppInit(Tcl_Interp* interp) {
  if (Tcl_Init(interp) == TCL_ERROR) Fail(interp);
  if (Tk_Init(interp) == TCL_ERROR) Fail(interp);
  tk_up = true;
  Tcl_StaticPackage(interp, "Tk", Tk_Init, Tk_SafeInit);

  for (int i = 0; i < kBuiltinBitmapCount; i++) {
    const BuiltinBitmap& b = kBuiltinBitmaps[i];
    if (Tk_DefineBitmap(interp, Tk_GetUid(b.name),
                        reinterpret_cast<const char*>(b.bits), b.width,
                        b.height) != TCL_OK)
      Fail(interp);
  }
  if (EvalText(interp, kPsHeaderText) != TCL_OK) Fail(interp);
  if (EvalText(interp, kUserDocText) != TCL_OK) Fail(interp);
  if (EvalText(interp, kTclDocText) != TCL_OK) Fail(interp);
  if (Vost_Init(interp) != TCL_OK) Fail(interp);
  if (EvalText(interp, kStartupText) != TCL_OK) Fail(interp);
  if (Tcl_EvalEx(interp, "vost_init", -1, TCL_EVAL_GLOBAL) == TCL_ERROR)
    Fail(interp);

  if (Tk_CreateConsoleWindow(interp) == TCL_ERROR) Fail(interp);
  Tcl_SetVar(interp, "tcl_rcFileName", "~/wishrc.tcl", TCL_GLOBAL_ONLY);
  if (Tcl_EvalEx(interp, "vost_tk_script", -1, TCL_EVAL_GLOBAL) == TCL_ERROR)
    Fail(interp);
  return TCL_OK;
}

}  // namespace
}  // namespace vost

namespace {

// Whether a file name ends in .ics, .ical or .ifb, in any case: the same
// test as the script library's vost::cmdline::isCalendarExchangeFile.
bool IsCalendarExchangeFile(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr || std::strchr(dot, '/') != nullptr) return false;
  std::string ext;
  for (const char* p = dot; *p != '\0'; p++)
    ext += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return ext == ".ics" || ext == ".ical" || ext == ".ifb";
}

}  // namespace

int main(int argc, char** argv) {
  Tcl_SetPanicProc(vost::Panic);
  std::setlocale(LC_ALL, "C");

  // Entry 0 becomes the executable's own absolute path; the vector is kept
  // for the life of the process.
  static std::string program = vost::platform::executable_path(argv[0]);
  argv[0] = &program[0];

  // Tk takes a bare -help for itself, prints its own options and exits:
  // a "--" ahead of it hands it to the script library instead.
  static std::vector<char*> args(argv, argv + argc);
  static char end_of_options[] = "--";
  for (size_t i = 1; i < args.size(); i++) {
    if (std::strcmp(args[i], "--") == 0) break;
    if (std::strcmp(args[i], "-help") == 0) {
      args.insert(args.begin() + static_cast<std::ptrdiff_t>(i), end_of_options);
      break;
    }
  }
  // Tk would also run a first argument that is no option as a script: an
  // iCalendar file named first (as a file manager opens one) is imported
  // instead.
  static char import_option[] = "-import";
  if (args.size() > 1 && args[1][0] != '-' && IsCalendarExchangeFile(args[1]))
    args.insert(args.begin() + 1, import_option);
  args.push_back(nullptr);

  Tcl_FindExecutable(args[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  Tk_MainEx(static_cast<int>(args.size()) - 1, args.data(), vost::AppInit, interp);
  return 1;
}
