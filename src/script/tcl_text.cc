// Text crossing between the engine and Tcl.
#include "script/tcl_text.h"

#include <cstring>

namespace vost {

namespace {

Tcl_Encoding utf8() {
  // Loaded once and kept for the life of the process.
  static Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

// Whether `s` holds only the bytes 1..127, which are the same characters in
// both forms.
bool plain_ascii(const char* s, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// `s` with every 3-byte surrogate half (ED A0..BF xx) replaced by U+FFFD.
// Tcl's utf-8 encoding joins the halves that make a pair, so those left
// have no partner.
void replace_lone_halves(std::string& s) {
  if (s.find('\xED') == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xED && i + 2 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80) {
      out += "\xEF\xBF\xBD";
      i += 2;
      continue;
    }
    out += s[i];
  }
  s.swap(out);
}

}  // namespace

Tcl_Obj* text_obj(std::string_view bytes) {
  if (plain_ascii(bytes.data(), bytes.size()))
    return Tcl_NewStringObj(bytes.data(), static_cast<int>(bytes.size()));
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(utf8(), bytes.data(), static_cast<int>(bytes.size()), &ds);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return obj;
}

int text_result(Tcl_Interp* interp, std::string_view bytes) {
  Tcl_SetObjResult(interp, text_obj(bytes));
  return TCL_OK;
}

std::string engine_text(const char* s, int length) {
  const size_t n = length < 0 ? std::strlen(s) : static_cast<size_t>(length);
  if (plain_ascii(s, n)) return std::string(s, n);
  Tcl_DString ds;
  Tcl_UtfToExternalDString(utf8(), s, static_cast<int>(n), &ds);
  std::string out(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  replace_lone_halves(out);
  return out;
}

bool shows_as(const char* s, std::string_view bytes) {
  const size_t n = std::strlen(s);
  if (plain_ascii(bytes.data(), bytes.size()))
    return n == bytes.size() && std::memcmp(s, bytes.data(), n) == 0;
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(utf8(), bytes.data(), static_cast<int>(bytes.size()), &ds);
  const bool same = static_cast<size_t>(Tcl_DStringLength(&ds)) == n &&
                    std::memcmp(Tcl_DStringValue(&ds), s, n) == 0;
  Tcl_DStringFree(&ds);
  return same;
}

std::string engine_text_keeping(const char* s, std::string_view stored) {
  if (shows_as(s, stored)) return std::string(stored);
  return engine_text(s);
}

}  // namespace vost
