// How the calendar scales, through the script commands as the windows use
// them: loading, saving and a 7-day listing of calendars of 25,000 to
// 200,000 items, deleting items from them one by one, and the same with
// 0 to 80,000 hidden uids and 0 to 80,000 calendar options beside 40,000
// items. Each doubling should cost at most about twice the time, and a
// listing's cost should not depend on how many uids are hidden.
//
// The hidden uids name the items of an included file (notices dated long
// ago, so that they never show in the listing); the "shown" variants have
// the same two files without the Hide lines, which is the listing to
// compare with.
#include <benchmark/benchmark.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "calendar/dateset.h"
#include "calendar/item.h"
#include "rule_mix.h"

extern "C" int Vost_Init(Tcl_Interp* interp);

namespace {

using vost::Date;
using vost::Month;

Tcl_Interp* interp = nullptr;
std::string dir;

void Eval(const std::string& script) {
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
    std::fprintf(stderr, "scale_bench: %s: %s\n", script.substr(0, 200).c_str(),
                 Tcl_GetStringResult(interp));
    std::exit(1);
  }
}

std::string Quote(const std::string& s) {
  Tcl_Obj* o = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(o);
  Tcl_ListObjAppendElement(nullptr, o, Tcl_NewStringObj(s.c_str(), -1));
  std::string quoted = Tcl_GetString(o);
  Tcl_DecrRefCount(o);
  return quoted;
}

bool WriteText(const std::string& path, vost::Calendar& calendar) {
  vost::CharArray text;
  calendar.write(text);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, static_cast<size_t>(text.size()), f) ==
                  static_cast<size_t>(text.size());
  return std::fclose(f) == 0 && ok;
}

void AddItems(vost::Calendar& calendar, int n, uint64_t seed) {
  static const char* const kWords[] = {"Meeting", "Birthday", "Dentist", "Review", "Call",
                                       "Lunch",   "Payday",   "Backup",  "Report", "Gym"};
  vost::bench::Lcg rng(seed);
  for (int i = 0; i < n; i++) {
    std::unique_ptr<vost::Item> item;
    if (rng.chance(60)) {
      item.reset(new vost::Notice);
    } else {
      auto* appt = new vost::Appointment;
      appt->set_start(rng.uniform(7 * 4, 19 * 4) * 15);
      appt->set_length(rng.uniform(1, 8) * 15);
      item.reset(appt);
    }
    item->set_text(std::string(kWords[rng.uniform(0, 9)]) + " " + std::to_string(i));
    vost::bench::SetRule(rng, item->dates());
    calendar.add_item(std::move(item));
  }
}

// The main file of `items` items, `options` calendar options, and an
// included file of `team` old notices, `hidden` of them hidden by the main
// file. Made once per name.
std::string Fixture(int items, int options, int team, int hidden) {
  const std::string name = dir + "/main-" + std::to_string(items) + "-" +
                           std::to_string(options) + "-" + std::to_string(team) + "-" +
                           std::to_string(hidden) + ".cal";
  static std::map<std::string, bool> made;
  if (made[name]) return name;
  vost::Calendar main;
  AddItems(main, items, 20030303);
  for (int i = 0; i < options; i++) main.set_option("Opt" + std::to_string(i), "value");
  if (team > 0) {
    const std::string team_name = dir + "/team-" + std::to_string(team) + ".cal";
    vost::Calendar shared;
    for (int i = 0; i < team; i++) {
      std::unique_ptr<vost::Item> n(new vost::Notice);
      n->set_text("Team notice " + std::to_string(i));
      n->dates().SetDate(Date(1, Month(1), 1990) + i % 3000);
      if (i < hidden) main.hide(n->uid());
      shared.add_item(std::move(n));
    }
    if (!made[team_name] && !WriteText(team_name, shared)) std::exit(1);
    made[team_name] = true;
    main.add_include(team_name);
  }
  if (!WriteText(name, main)) {
    std::fprintf(stderr, "scale_bench: cannot write %s\n", name.c_str());
    std::exit(1);
  }
  made[name] = true;
  return name;
}

const int kToday = Date(15, Month(1), 2020).DayNumber();

void Open(const std::string& file) { Eval("calendar cal " + Quote(file)); }
void Close() { Eval("cal delete"); }

void Load(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    Open(file);
    state.PauseTiming();
    Close();
    state.ResumeTiming();
  }
}

void Save(benchmark::State& state, const std::string& file) {
  Open(file);
  for (auto _ : state) Eval("cal save");
  Close();
}

void Listing(benchmark::State& state, const std::string& file) {
  Open(file);
  const std::string script = "listing " + std::to_string(kToday) + " " + std::to_string(kToday + 6);
  Tcl_Obj* obj = Tcl_NewStringObj(script.c_str(), -1);
  Tcl_IncrRefCount(obj);
  for (auto _ : state) {
    if (Tcl_EvalObjEx(interp, obj, 0) != TCL_OK) {
      state.SkipWithError(Tcl_GetStringResult(interp));
      break;
    }
  }
  Tcl_DecrRefCount(obj);
  Close();
}

// Deletes 2,000 items, spread over the calendar, one `$item delete` each;
// reported per item.
void Delete(benchmark::State& state, const std::string& file) {
  constexpr int kDeleted = 2000;
  for (auto _ : state) {
    state.PauseTiming();
    Open(file);
    Eval("set all {}; cal loop i {lappend all $i}; set step [expr {[llength $all] / " +
         std::to_string(kDeleted) + "}]; set doomed {}; "
         "for {set k 0} {$k < [llength $all]} {incr k $step} {lappend doomed [lindex $all $k]}; "
         "set doomed [lrange $doomed 0 " + std::to_string(kDeleted - 1) + "]; unset all");
    state.ResumeTiming();
    Eval("foreach h $doomed {$h delete}");
    state.PauseTiming();
    Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDeleted);
}

}  // namespace

int main(int argc, char** argv) {
  Tcl_FindExecutable(argv[0]);
  interp = Tcl_CreateInterp();
  if (Tcl_InitStubs(interp, "8.6", 0) == nullptr || Vost_Init(interp) != TCL_OK) {
    std::fprintf(stderr, "scale_bench: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  setenv("VOST_TODAY", std::to_string(kToday).c_str(), 1);
  const char* tmp = std::getenv("TMPDIR");
  dir = std::string(tmp ? tmp : "/tmp") + "/vost-scale-bench-" + std::to_string(getpid());
  Eval("file mkdir " + Quote(dir));
  Eval("proc trigger args {}");
  Eval("proc listing {from to} {cal listing $from $to i d {}}");

  using Runner = void (*)(benchmark::State&, const std::string&);
  const struct {
    const char* name;
    Runner run;
  } kKinds[] = {{"load", Load}, {"save", Save}, {"listing7", Listing}, {"delete", Delete}};
  for (const auto& kind : kKinds) {
    for (int items : {25000, 50000, 100000, 200000}) {
      const std::string name = std::string("items/") + kind.name + "/" + std::to_string(items);
      benchmark::RegisterBenchmark(name.c_str(), [kind, items](benchmark::State& state) {
        kind.run(state, Fixture(items, 0, 0, 0));
      })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
  for (const auto& kind : kKinds) {
    if (kind.run == Delete) continue;
    for (int hidden : {0, 4095, 16383, 80000}) {
      for (bool hide : {true, false}) {
        if (!hide && hidden == 0) continue;
        const std::string name = std::string(hide ? "hidden/" : "shown/") + kind.name + "/" +
                                 std::to_string(hidden);
        benchmark::RegisterBenchmark(name.c_str(), [kind, hidden, hide](benchmark::State& state) {
          kind.run(state, Fixture(40000, 0, hidden, hide ? hidden : 0));
        })->Unit(benchmark::kMillisecond)->UseRealTime();
      }
    }
    if (kind.run == Listing) continue;
    for (int options : {0, 4095, 16383, 80000}) {
      const std::string name = std::string("options/") + kind.name + "/" + std::to_string(options);
      benchmark::RegisterBenchmark(name.c_str(), [kind, options](benchmark::State& state) {
        kind.run(state, Fixture(40000, options, 0, 0));
      })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Eval("file delete -force " + Quote(dir));
  Tcl_DeleteInterp(interp);
  return 0;
}
