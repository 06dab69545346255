// The zone layer over date/tz in its system-database mode. The database
// files hold the clock changes up to a last one (2037 in the usual build)
// and, after it, the rule that goes on from there as a POSIX TZ string in
// the file's last line; date/tz reads the changes but not that rule, so the
// rule is read with the library's own POSIX zone reader (date/ptz.h) and
// answers for every instant after the last listed change.
#include "tz/tz.h"

#include <date/ptz.h>
#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <unordered_map>

namespace vost {
namespace tz {

namespace {

using std::chrono::seconds;
using SysSeconds = date::sys_seconds;
using LocalSeconds = date::local_seconds;

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
constexpr int64_t kAlways = std::numeric_limits<int64_t>::min();
// More than any difference of two offsets (the largest, Samoa's change of
// 2011, is one day).
constexpr int64_t kMargin = 2 * static_cast<int64_t>(kSecondsPerDay);

const char kZoneinfoDir[] = "/usr/share/zoneinfo/";

int64_t count(SysSeconds t) { return t.time_since_epoch().count(); }

// The POSIX rule in the last line of a version 2 (or later) database file;
// empty when the file has none.
std::string footer_rule(const std::string& name) {
  std::ifstream in(kZoneinfoDir + name, std::ios::binary);
  if (!in) return std::string();
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 6 || data.compare(0, 4, "TZif") != 0 || data[4] < '2') return std::string();
  if (data.back() != '\n') return std::string();
  const size_t start = data.rfind('\n', data.size() - 2);
  if (start == std::string::npos) return std::string();
  return data.substr(start + 1, data.size() - start - 2);
}

}  // namespace

class Zone::Impl {
 public:
  struct Info {
    int64_t begin;
    int64_t end;
    int32_t offset;
    std::string abbrev;
  };

  // A zone of the database, with the rule after its last change if any.
  Impl(const date::time_zone* db, const std::string& rule) : db_(db), tail_from_(kNever) {
    if (rule.empty()) return;
    try {
      tail_ = std::make_unique<Posix::time_zone>(rule);
    } catch (const std::exception&) {
      return;  // the listed changes alone then
    }
    const date::sys_info last = db_->get_info(date::sys_days(date::year(32000) / 1 / 1));
    tail_from_ = count(last.begin);
  }

  // A zone given by a POSIX rule alone.
  explicit Impl(std::unique_ptr<Posix::time_zone> rule)
      : db_(nullptr), tail_(std::move(rule)), tail_from_(kAlways) {}

  Info sys_info(int64_t utc) const {
    const SysSeconds t{seconds(utc)};
    date::sys_info i;
    if (tail_ && utc >= tail_from_) {
      i = tail_->get_info(t);
      if (count(i.begin) < tail_from_ && tail_from_ != kAlways) i.begin = SysSeconds{seconds(tail_from_)};
    } else {
      i = db_->get_info(t);
      if (tail_ && count(i.end) > tail_from_) i.end = SysSeconds{seconds(tail_from_)};
    }
    return Info{count(i.begin), count(i.end), static_cast<int32_t>(i.offset.count()), i.abbrev};
  }

  date::local_info local_info(int64_t local) const {
    const LocalSeconds t{seconds(local)};
    if (tail_ && (tail_from_ == kAlways || local >= tail_from_ + kMargin))
      return tail_->get_info(t);
    return db_->get_info(t);
  }

 private:
  const date::time_zone* db_;
  std::unique_ptr<Posix::time_zone> tail_;
  int64_t tail_from_;  // first instant the tail rule answers for
};

Zone::Zone(std::string name, std::unique_ptr<Impl> impl)
    : name_(std::move(name)), impl_(std::move(impl)), last_{1, 0, 0} {}

Zone::~Zone() = default;

Zone::Span Zone::span_at(int64_t utc) const {
  if (utc >= last_.begin && utc < last_.end) return last_;
  const Impl::Info i = impl_->sys_info(utc);
  last_ = Span{i.begin, i.end, i.offset};
  return last_;
}

int64_t Zone::to_utc(int32_t day, int64_t second) const {
  const int64_t local = day_start_utc(day) + second;
  // Far enough inside the stretch the last lookup found, no other stretch
  // can claim the reading: it is neither skipped nor shown twice.
  const int64_t guess = local - last_.offset;
  if (last_.begin <= last_.end - 2 * kMargin && guess >= last_.begin + kMargin &&
      guess < last_.end - kMargin)
    return guess;
  const date::local_info i = impl_->local_info(local);
  // Unique: the one offset. Skipped: the offset before the change.
  // Shown twice: the first instant, under the earlier offset. In all three
  // that is `first`.
  const int64_t utc = local - i.first.offset.count();
  span_at(utc);
  return utc;
}

void Zone::to_local(int64_t utc, int32_t& day, int32_t& second) const {
  const int64_t local = utc + span_at(utc).offset;
  const int64_t since = local - day_start_utc(0);
  int64_t d = since / kSecondsPerDay;
  int64_t s = since % kSecondsPerDay;
  if (s < 0) {
    s += kSecondsPerDay;
    d--;
  }
  day = static_cast<int32_t>(d);
  second = static_cast<int32_t>(s);
}

int32_t Zone::offset_at(int64_t utc) const { return span_at(utc).offset; }

std::string Zone::abbreviation_at(int64_t utc) const { return impl_->sys_info(utc).abbrev; }

std::vector<Zone::Change> Zone::changes(int64_t from, int64_t to) const {
  std::vector<Change> out;
  Impl::Info i = impl_->sys_info(from);
  while (i.end < to && i.end > i.begin) {
    Impl::Info next = impl_->sys_info(i.end);
    if (next.offset != i.offset)
      out.push_back(Change{next.begin, i.offset, next.offset, next.abbrev});
    i = std::move(next);
  }
  return out;
}

namespace {

std::unordered_map<std::string, std::unique_ptr<Zone>>& zones() {
  static auto* map = new std::unordered_map<std::string, std::unique_ptr<Zone>>();
  return *map;
}

}  // namespace

// Friends of Zone, for its private constructor.
const Zone* find(std::string_view name) {
  auto& map = zones();
  std::string key(name);
  auto it = map.find(key);
  if (it != map.end()) return it->second.get();
  std::unique_ptr<Zone> zone;
  // Names are looked up only as the database spells them, without paths.
  if (!key.empty() && key.find("..") == std::string::npos && key[0] != '/') {
    try {
      const date::time_zone* db = date::locate_zone(key);
      zone.reset(new Zone(key, std::make_unique<Zone::Impl>(db, footer_rule(key))));
    } catch (const std::exception&) {
    }
  }
  const Zone* result = zone.get();
  map.emplace(std::move(key), std::move(zone));
  return result;
}

const Zone* rule(std::string_view text) {
  static auto* rules = new std::unordered_map<std::string, std::unique_ptr<Zone>>();
  std::string key(text);
  auto it = rules->find(key);
  if (it != rules->end()) return it->second.get();
  std::unique_ptr<Zone> made;
  // A rule names an offset: a name without a digit is no rule, however the
  // reader takes it.
  if (key.find_first_of("0123456789") != std::string::npos) {
    try {
      auto posix = std::make_unique<Posix::time_zone>(key);
      made.reset(new Zone(key, std::make_unique<Zone::Impl>(std::move(posix))));
    } catch (const std::exception&) {
    }
  }
  const Zone* result = made.get();
  rules->emplace(std::move(key), std::move(made));
  return result;
}

const Zone* named(std::string_view name) {
  if (const Zone* zone = find(name)) return zone;
  return rule(name);
}

const Zone* user() {
  static std::string* last_tz = nullptr;
  static bool last_set = false;
  static const Zone* last_zone = nullptr;
  const char* env = std::getenv("TZ");
  if (last_zone != nullptr && last_set == (env != nullptr) &&
      (env == nullptr || *last_tz == env))
    return last_zone;
  static auto* rules = new std::unordered_map<std::string, std::unique_ptr<Zone>>();
  const Zone* zone = nullptr;
  if (env == nullptr) {
    try {
      zone = find(date::current_zone()->name());
    } catch (const std::exception&) {
    }
  } else {
    std::string name = env;
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    const std::string dir = kZoneinfoDir;
    if (name.compare(0, dir.size(), dir) == 0) name.erase(0, dir.size());
    zone = find(name);
    if (zone == nullptr && !name.empty()) zone = rule(name);
  }
  if (zone == nullptr) zone = find("UTC");
  if (zone == nullptr) {
    // No database at all: UTC by rule.
    auto it = rules->find("UTC0");
    if (it == rules->end()) {
      std::unique_ptr<Zone> made(
          new Zone("UTC", std::make_unique<Zone::Impl>(std::make_unique<Posix::time_zone>("UTC0"))));
      it = rules->emplace("UTC0", std::move(made)).first;
    }
    zone = it->second.get();
  }
  if (last_tz == nullptr) last_tz = new std::string();
  last_set = env != nullptr;
  *last_tz = env != nullptr ? env : "";
  last_zone = zone;
  return zone;
}

const std::vector<std::string>& names() {
  static std::vector<std::string>* list = nullptr;
  if (list != nullptr) return *list;
  list = new std::vector<std::string>();
  static const char* const kAreas[] = {"Africa/",   "America/", "Antarctica/", "Arctic/",
                                       "Asia/",     "Atlantic/", "Australia/",  "Europe/",
                                       "Indian/",   "Pacific/"};
  try {
    const date::tzdb& db = date::get_tzdb();
    for (const date::time_zone& z : db.zones) {
      const std::string& n = z.name();
      for (const char* area : kAreas) {
        if (n.compare(0, std::char_traits<char>::length(area), area) == 0) {
          list->push_back(n);
          break;
        }
      }
    }
  } catch (const std::exception&) {
  }
  list->push_back("UTC");
  std::sort(list->begin(), list->end());
  list->erase(std::unique(list->begin(), list->end()), list->end());
  return *list;
}

}  // namespace tz
}  // namespace vost
