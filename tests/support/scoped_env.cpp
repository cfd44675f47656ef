/*
 * Saves a variable's value when built and restores it when destroyed, unsetting it if there was
 * none.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>

namespace vek::testing_support {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before Set, since setenv may invalidate the pointer getenv returned.
  if (const char* old = std::getenv(name)) old_ = old;
  Set(value);
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

void ScopedEnv::Set(const char* value) {
  if (value)
    setenv(name_.c_str(), value, 1);
  else
    unsetenv(name_.c_str());
}

}  // namespace vek::testing_support
