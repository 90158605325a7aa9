// A failed ASSERT anywhere ends the whole test, not only the function it is in. Without this, a
// test would run on past a helper whose ASSERT failed (enterStage, answer, tap, ...) and report
// a trail of follow-on failures, or none that points at the cause, unless every call were
// wrapped in ASSERT_NO_FATAL_FAILURE. The exception is the one gtest itself provides for this;
// gtest catches it at the test's edge without counting it as a second failure.

#include <gtest/gtest.h>

namespace kaiwa::testing {
namespace {

class ThrowOnFatalFailure : public ::testing::EmptyTestEventListener {
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.type() == ::testing::TestPartResult::kFatalFailure)
      throw ::testing::AssertionException(result);
  }
};

// Registered before main runs, so every test of the binary has it.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ThrowOnFatalFailure);
  return true;
}();

}  // namespace
}  // namespace kaiwa::testing
