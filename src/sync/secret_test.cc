#include "sync/secret.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vost {
namespace sync {
namespace {

// Sets an environment variable for one test and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Where no bus can be reached, every call fails at once with a reason and
// leaves the password alone; the real service is tried in the sync suite.
TEST(SecretTest, NoBusMeansNoPassword) {
  struct Case {
    const char* address;
    const char* runtime;
  } cases[] = {
      {nullptr, nullptr},                                 // no bus known at all
      {nullptr, "/nonexistent-runtime-dir"},              // no socket in the runtime dir
      {"unix:path=/nonexistent/vost-test-bus", nullptr},  // a bus address that leads nowhere
  };
  for (const Case& c : cases) {
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    ScopedEnv display("DISPLAY", nullptr);
    std::string password = "unchanged", why;
    EXPECT_FALSE(secret_lookup("dav.example.org", "alice", password, &why, 2000));
    EXPECT_EQ(password, "unchanged");
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(secret_service_available(2000));
    std::string error;
    EXPECT_FALSE(secret_store("dav.example.org", "alice", "pw", error, 2000));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("pw"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sync
}  // namespace vost
