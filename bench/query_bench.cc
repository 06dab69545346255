// Speed of the occurrence queries as script code sees them: a generated
// calendar of 10,000 items (--items=N for another size) (the rule mix of the recurrence-set benchmark)
// loaded into an interpreter of the benchmark's own, then query with an
// empty body over a day, a month, a year and ten years, listing over a month,
// hilite_loop over a month and loop_forward from today until the body
// breaks after 100 occurrences, each called inside a procedure; and the
// year query placed on the user's clock (-local), with no appointment in a
// time zone and with a third of them in another zone. Reported
// per call and per delivered occurrence, beside the floor: a C++ loop that
// sets the two loop variables and evaluates an empty body object as often
// as the year query delivers occurrences.
#include <benchmark/benchmark.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/dateset.h"
#include "calendar/item.h"
#include "calendar_mix.h"
#include "rule_mix.h"

extern "C" int Vost_Init(Tcl_Interp* interp);

namespace {

using vost::Date;
using vost::DateSet;
using vost::Month;
using vost::SmallIntSet;
using vost::WeekDay;

using vost::bench::Lcg;
using vost::bench::SetRule;
using vost::bench::WriteCalendar;

Tcl_Interp* interp = nullptr;

int Eval(const std::string& script) {
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
    std::fprintf(stderr, "query_bench: %s: %s\n", script.c_str(), Tcl_GetStringResult(interp));
    std::exit(1);
  }
  long n = 0;
  Tcl_GetLongFromObj(nullptr, Tcl_GetObjResult(interp), &n);
  return static_cast<int>(n);
}

// floor_loop N: N times, set the variables i (to a handle) and d (to a
// fresh integer) in the current scope and evaluate an empty body object.
int FloorLoopCmd(ClientData, Tcl_Interp* ip, int objc, Tcl_Obj* const objv[]) {
  int n;
  if (objc != 2 || Tcl_GetIntFromObj(ip, objv[1], &n) != TCL_OK) return TCL_ERROR;
  Tcl_Obj* item_var = Tcl_NewStringObj("i", -1);
  Tcl_Obj* date_var = Tcl_NewStringObj("d", -1);
  Tcl_Obj* handle = Tcl_NewStringObj("h1234", -1);
  Tcl_Obj* body = Tcl_NewStringObj("", -1);
  for (Tcl_Obj* o : {item_var, date_var, handle, body}) Tcl_IncrRefCount(o);
  int code = TCL_OK;
  for (int k = 0; k < n && code == TCL_OK; k++) {
    if (Tcl_ObjSetVar2(ip, item_var, nullptr, handle, 0) == nullptr ||
        Tcl_ObjSetVar2(ip, date_var, nullptr, Tcl_NewIntObj(40000 + k), 0) == nullptr) {
      code = TCL_ERROR;
      break;
    }
    code = Tcl_EvalObjEx(ip, body, 0);
  }
  for (Tcl_Obj* o : {item_var, date_var, handle, body}) Tcl_DecrRefCount(o);
  return code;
}

// Runs `script` (a call of a procedure) per iteration; `delivered` body
// runs per call give the time per occurrence.
void RunScript(benchmark::State& state, const std::string& script, int delivered) {
  Tcl_Obj* obj = Tcl_NewStringObj(script.c_str(), -1);
  Tcl_IncrRefCount(obj);
  for (auto _ : state) {
    if (Tcl_EvalObjEx(interp, obj, 0) != TCL_OK) {
      state.SkipWithError(Tcl_GetStringResult(interp));
      break;
    }
  }
  Tcl_DecrRefCount(obj);
  state.counters["occurrences"] = delivered;
  state.counters["per_occurrence"] = benchmark::Counter(
      delivered, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp();
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr || Vost_Init(interp) != TCL_OK) {
    std::fprintf(stderr, "query_bench: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp ? tmp : "/tmp") + "/vost-query-bench-" +
                           std::to_string(getpid()) + ".cal";
  int items = 10000;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "--items=", 8) == 0) {
      items = std::atoi(argv[i] + 8);
      for (int j = i; j + 1 < argc; j++) argv[j] = argv[j + 1];
      argc--;
      break;
    }
  }
  if (items < 1) {
    std::fprintf(stderr, "query_bench: --items needs a number above 0\n");
    return 1;
  }
  if (!WriteCalendar(path, items)) {
    std::fprintf(stderr, "query_bench: cannot write %s\n", path.c_str());
    return 1;
  }
  Tcl_CreateObjCommand(interp, "floor_loop", FloorLoopCmd, nullptr, nullptr);
  Eval("proc trigger args {}");
  // The same calendar twice: as written (every appointment floating), and
  // with every third appointment in New York's zone, for a user in Berlin.
  setenv("TZ", "Europe/Berlin", 1);
  for (const char* name : {"cal", "zcal"}) {
    Tcl_Obj* words[3] = {Tcl_NewStringObj("calendar", -1), Tcl_NewStringObj(name, -1),
                         Tcl_NewStringObj(path.c_str(), -1)};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    const int code = Tcl_EvalObjv(interp, 3, words, 0);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    if (code != TCL_OK) {
      std::remove(path.c_str());
      std::fprintf(stderr, "query_bench: %s\n", Tcl_GetStringResult(interp));
      return 1;
    }
  }
  std::remove(path.c_str());
  Eval("set k 0; zcal loop i {if {[$i is appt] && [incr k] % 3 == 0} {$i timezone America/New_York}}; "
       "set k");
  Eval("proc query {from to} {cal query $from $to i d {}}");
  Eval("proc listing {from to} {cal listing $from $to i d {}}");
  Eval("proc query_local {c from to} {$c query -local $from $to i d {}}");
  Eval("proc hilite {from to} {hilite_loop cal {holiday} $from $to d m {}}");
  Eval("proc forward {from} {set n 0; cal loop_forward {} $from i d {if {[incr n] >= 100} break}}");
  Eval("proc floor {n} {floor_loop $n}");
  Eval("proc count {args} {set n 0; {*}$args {incr n}; return $n}");

  const int from = Date(1, Month(1), 2015).DayNumber();
  const int today = Date::Today().DayNumber();
  struct Case {
    const char* name;
    std::string script;
    std::string counter;
  };
  auto range = [](const char* proc, int a, int b) {
    return std::string(proc) + " " + std::to_string(a) + " " + std::to_string(b);
  };
  const std::string day = std::to_string(from), month = std::to_string(from + 30),
                    year = std::to_string(from + 364);
  const std::vector<Case> cases = {
      {"query/day", range("query", from, from), "count cal query " + day + " " + day + " i d"},
      {"query/month", range("query", from, from + 30),
       "count cal query " + day + " " + month + " i d"},
      {"query/year", range("query", from, from + 364),
       "count cal query " + day + " " + year + " i d"},
      {"query/ten_years", range("query", from, from + 3651),
       "count cal query " + day + " " + std::to_string(from + 3651) + " i d"},
      {"query/year/local", range("query_local cal", from, from + 364),
       "count cal query -local " + day + " " + year + " i d"},
      {"query/year/local/third_zoned", range("query_local zcal", from, from + 364),
       "count zcal query -local " + day + " " + year + " i d"},
      {"listing/month", range("listing", from, from + 30),
       "count cal listing " + day + " " + month + " i d"},
      {"hilite_loop/month", range("hilite", from, from + 30),
       "count hilite_loop cal holiday " + day + " " + month + " d m"},
      {"loop_forward/today/100", "forward " + std::to_string(today), ""},
  };
  const int year_count = Eval(cases[2].counter);
  for (const Case& c : cases) {
    const int delivered = c.counter.empty() ? 100 : Eval(c.counter);
    benchmark::RegisterBenchmark(c.name, [c, delivered](benchmark::State& state) {
      RunScript(state, c.script, delivered);
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("floor/year", [year_count](benchmark::State& state) {
    RunScript(state, "floor " + std::to_string(year_count), year_count);
  })->Unit(benchmark::kMillisecond);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Tcl_DeleteInterp(interp);
  return 0;
}
