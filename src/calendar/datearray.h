// The growable array of dates that recurrence sets keep.
#ifndef VOST_CALENDAR_DATEARRAY_H_
#define VOST_CALENDAR_DATEARRAY_H_

#include "calendar/arrays.h"
#include "time/date.h"

namespace vost {

inline constexpr char kDateSetModule[] = "dateset";

// A new block starts filled with the default Date (day 0).
using DateArray = GrowArray<Date, kDateSetModule>;

}  // namespace vost

#endif  // VOST_CALENDAR_DATEARRAY_H_
