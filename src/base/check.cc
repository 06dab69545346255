/*
 * Prints a failed check to standard error, flushed because abort need not flush open streams, then
 * aborts.
 */
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

namespace vost {

void check_failed(const char* condition, const char* module) {
  std::fprintf(stderr, "vost: assertion failed: %s (%s)\n", condition, module);
  std::fflush(stderr);
  std::abort();
}

}  // namespace vost
