// The built-in script texts, each an array of lines ending with a null
// entry, generated at build time: the prolog from app/texts/psheader.ps, the
// manuals from doc/, the start-up script from app/startup.tcl.
#ifndef VOST_APP_BUILTIN_TEXTS_H_
#define VOST_APP_BUILTIN_TEXTS_H_

namespace vost {

extern const char* const kPsHeaderText[];      // sets vost(psheader)
extern const char* const kUserDocText[];       // sets vost(doc)
extern const char* const kTclDocText[];        // sets vost(tcl_interface_doc)
extern const char* const kStartupText[];       // defines vost_init, vost_tk_init

}  // namespace vost

#endif  // VOST_APP_BUILTIN_TEXTS_H_
