// Writes the benchmarks' generated calendar for the listing benchmark:
//   calgen N CALENDAR [REMINDERS]
// CALENDAR gets N items of the rule mix, REMINDERS the same items as
// another reminder program reads them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calendar_mix.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: calgen N CALENDAR [REMINDERS]\n");
    return 2;
  }
  const int n = std::atoi(argv[1]);
  if (n < 1) {
    std::fprintf(stderr, "calgen: N must be a number above 0\n");
    return 2;
  }
  const std::string remind = argc == 4 ? argv[3] : "";
  if (!vost::bench::WriteCalendar(argv[2], n, argc == 4 ? &remind : nullptr)) {
    std::fprintf(stderr, "calgen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
