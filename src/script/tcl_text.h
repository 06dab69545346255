// Text crossing between the engine and Tcl. The engine keeps the bytes of
// the calendar files: UTF-8, or whatever bytes a file held. Tcl keeps
// strings in its own internal form, in which a character outside the Basic
// Multilingual Plane is a pair of 3-byte surrogate halves and a NUL is
// C0 80. Every string goes through Tcl's utf-8 encoding on its way across,
// so that Tcl sees only its own form and files get only real UTF-8.
#ifndef VOST_SCRIPT_TCL_TEXT_H_
#define VOST_SCRIPT_TCL_TEXT_H_

#include <tcl.h>

#include <string>
#include <string_view>

namespace vost {

// A new Tcl object (reference count 0) of the engine text `bytes`. Valid
// UTF-8 gives the same characters; a byte that is no part of valid UTF-8
// (a file written in Latin-1, say) gives the Latin-1 character of its value.
Tcl_Obj* text_obj(std::string_view bytes);

// Sets the interpreter's result to `bytes` as text_obj makes it.
int text_result(Tcl_Interp* interp, std::string_view bytes);

// The engine text (real UTF-8) of the Tcl string `s`, `length` bytes or up
// to its NUL. A surrogate half that has no partner becomes U+FFFD, the
// replacement character: a lone half is no UTF-8.
std::string engine_text(const char* s, int length = -1);

// The engine text of `s` for a field that holds `stored` now: `stored`
// itself when `s` is exactly what text_obj(stored) shows, so that a text
// handed back unchanged keeps its bytes (even those that are no UTF-8),
// otherwise engine_text(s).
std::string engine_text_keeping(const char* s, std::string_view stored);

// Whether the Tcl string `s` is what text_obj(bytes) shows.
bool shows_as(const char* s, std::string_view bytes);

}  // namespace vost

#endif  // VOST_SCRIPT_TCL_TEXT_H_
