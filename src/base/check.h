// Invariant checks for the engine: a failed check names the condition and the
// module that states it, then stops the program. They guard against
// programming errors only; no input from a file or a script reaches them.
#ifndef VOST_BASE_CHECK_H_
#define VOST_BASE_CHECK_H_

namespace vost {

[[noreturn]] void check_failed(const char* condition, const char* module);

}  // namespace vost

#define VOST_CHECK(cond, module) \
  ((cond) ? static_cast<void>(0) : ::vost::check_failed(#cond, module))

#endif  // VOST_BASE_CHECK_H_
