// The vost_write_file command: the script library's one way of writing a
// file of its own (the alarm state, the view settings, the netrc file, a
// printout), so that a crash or a power cut at any moment leaves either
// the old file or the whole new one.
#include <cstring>
#include <string>

#include "platform/files.h"
#include "script/commands.h"
#include "script/tcl_text.h"

namespace vost {

namespace {

constexpr char kUsage[] =
    "wrong # args: should be \"vost_write_file file data ?-mode bits? ?-encoding name? "
    "?-translation lf|crlf|auto? ?-binary?\"";

#ifdef _WIN32
constexpr bool kNativeCrlf = true;
#else
constexpr bool kNativeCrlf = false;
#endif

// Permission bits in octal: "0600", "600" or "0o600", at most 07777.
bool parse_mode(const char* text, int& mode) {
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'o' || p[1] == 'O')) p += 2;
  if (*p == '\0') return false;
  int value = 0;
  for (; *p != '\0'; p++) {
    if (*p < '0' || *p > '7') return false;
    value = value * 8 + (*p - '0');
    if (value > 07777) return false;
  }
  mode = value;
  return true;
}

// The reason of a failed write, for "cannot write FILE: REASON".
std::string failure_reason(const platform::WriteDetail& detail) {
  if (detail.not_regular) return "not a regular file";
  if (detail.error != 0) return Tcl_ErrnoMsg(detail.error);
  return "the file system refused it";
}

}  // namespace

/*
 * WriteFileCmd --
 *   "vost_write_file FILE DATA ?-mode BITS? ?-encoding NAME? ?-translation
 *   lf|crlf|auto? ?-binary?": makes DATA the whole contents of FILE, as
 *   "puts -nonewline" would through a channel of that encoding (the
 *   system's unless given) and line ends (auto: the platform's), or with
 *   -binary the characters' low bytes as they stand. The text goes to a
 *   temporary file beside FILE that is flushed to disk and then renamed
 *   over it, and the directory is flushed too. With -mode (octal, less the
 *   umask) FILE gets those permission bits, from the first moment of the
 *   temporary file on; without, an existing FILE keeps its bits and a new
 *   one gets those of a new file. A symbolic link is followed.
 * Results:
 *   "" on success. Errors: the usage message, "bad option "X": must be
 *   -binary, -encoding, -mode or -translation", "bad mode "X": must be
 *   octal permission bits such as 0600", "bad translation "X": must be lf,
 *   crlf or auto", "-binary cannot be combined with -encoding or
 *   -translation", Tcl's "unknown encoding "X"", and "cannot write FILE:
 *   REASON" (the system's reason, such as "no space left on device",
 *   "permission denied", "no such file or directory" or "not a regular
 *   file").
 * Side effects:
 *   Writes FILE; after a failure FILE is as it was and no temporary file
 *   is left.
 */
int WriteFileCmd(ClientData, Tcl_Interp* interp, int argc, const char* argv[]) {
  if (argc < 3) return result_error(interp, kUsage);
  int mode = -1;
  const char* encoding_name = nullptr;
  const char* translation = nullptr;
  bool binary = false;
  for (int i = 3; i < argc; i++) {
    const char* option = argv[i];
    const bool takes_value = std::strcmp(option, "-mode") == 0 ||
                             std::strcmp(option, "-encoding") == 0 ||
                             std::strcmp(option, "-translation") == 0;
    if (std::strcmp(option, "-binary") == 0) {
      binary = true;
      continue;
    }
    if (!takes_value) {
      Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad option \"%s\": must be -binary, -encoding, "
                                             "-mode or -translation", option));
      return TCL_ERROR;
    }
    if (i + 1 >= argc) return result_error(interp, kUsage);
    const char* value = argv[++i];
    if (std::strcmp(option, "-mode") == 0) {
      if (!parse_mode(value, mode)) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad mode \"%s\": must be octal permission bits "
                                               "such as 0600", value));
        return TCL_ERROR;
      }
    } else if (std::strcmp(option, "-encoding") == 0) {
      encoding_name = value;
    } else {
      if (std::strcmp(value, "lf") != 0 && std::strcmp(value, "crlf") != 0 &&
          std::strcmp(value, "auto") != 0) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("bad translation \"%s\": must be lf, crlf or "
                                               "auto", value));
        return TCL_ERROR;
      }
      translation = value;
    }
  }
  if (binary && (encoding_name != nullptr || translation != nullptr))
    return result_error(interp, "-binary cannot be combined with -encoding or -translation");

  std::string bytes;
  if (binary) {
    Tcl_Obj* data = Tcl_NewStringObj(argv[2], -1);
    Tcl_IncrRefCount(data);
    int size = 0;
    const unsigned char* b = Tcl_GetByteArrayFromObj(data, &size);
    bytes.assign(reinterpret_cast<const char*>(b), static_cast<size_t>(size));
    Tcl_DecrRefCount(data);
  } else {
    Tcl_Encoding encoding = nullptr;  // the system's
    if (encoding_name != nullptr) {
      encoding = Tcl_GetEncoding(interp, encoding_name);
      if (encoding == nullptr) return TCL_ERROR;
    }
    const bool crlf = translation == nullptr || std::strcmp(translation, "auto") == 0
                          ? kNativeCrlf
                          : std::strcmp(translation, "crlf") == 0;
    std::string text = argv[2];
    if (crlf) {
      std::string with_cr;
      with_cr.reserve(text.size() + text.size() / 16);
      for (char c : text) {
        if (c == '\n') with_cr += '\r';
        with_cr += c;
      }
      text.swap(with_cr);
    }
    Tcl_DString ds;
    Tcl_UtfToExternalDString(encoding, text.data(), static_cast<int>(text.size()), &ds);
    bytes.assign(Tcl_DStringValue(&ds), static_cast<size_t>(Tcl_DStringLength(&ds)));
    Tcl_DStringFree(&ds);
    if (encoding != nullptr) Tcl_FreeEncoding(encoding);
  }

  const std::string path = engine_text(argv[1]);
  platform::WriteDetail detail;
  if (platform::replace_whole_file(path.c_str(), bytes.data(), bytes.size(), mode, &detail) !=
      platform::ReplaceResult::kDone) {
    const std::string message = "cannot write " + path + ": " + failure_reason(detail);
    text_result(interp, message);
    return TCL_ERROR;
  }
  return result_empty(interp);
}

}  // namespace vost
