/*
 * Checks when a singleton is constructed and what happens if that fails. Constructors record
 * themselves in a shared list, so the test can see that a dependency is finished first and that
 * nothing is built twice.
 */
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kestrel {
namespace {

std::vector<const char*>& Constructed() {
  static std::vector<const char*> order;
  return order;
}

class Inner : public Singleton<Inner> {
  // The constructor is private, so the base needs friendship to create the object.
  friend class Singleton<Inner>;
  Inner() { Constructed().push_back("Inner"); }
};

class Outer : public Singleton<Outer> {
 public:
  Inner* inner;

 private:
  friend class Singleton<Outer>;
  // Fetching Inner in the initializer list completes it before this body adds "Outer".
  Outer() : inner(&Inner::GetInstance()) { Constructed().push_back("Outer"); }
};

int failingAttempts = 0;
class Failing : public Singleton<Failing> {
  friend class Singleton<Failing>;
  Failing() {
    ++failingAttempts;
    throw std::runtime_error("no config");
  }
};

TEST(SingletonTest, OneInstanceConstructedOnceAfterItsDependencies) {
  Outer& a = Outer::GetInstance();
  Outer& b = Outer::GetInstance();
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(a.inner, &Inner::GetInstance());
  EXPECT_EQ(Constructed(), (std::vector<const char*>{"Inner", "Outer"}));
}

TEST(SingletonTest, FailingConstructorRaisesTheSameErrorToEveryCaller) {
  for (int i = 0; i < 3; ++i) {
    try {
      Failing::GetInstance();
      FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "no config");
    }
  }
  // A function-local static would run a throwing constructor again at each call, giving 3. The
  // first error is kept and raised again instead.
  EXPECT_EQ(failingAttempts, 1);
}

}  // namespace
}  // namespace kestrel
