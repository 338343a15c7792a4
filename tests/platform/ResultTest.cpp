/*
 * Checks that a Result can carry a move-only value out of a function or an error with its code and
 * text, and that the void form tells success from failure.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Result.h"

namespace {
Result<std::unique_ptr<int>> Make(bool ok) {
  if (!ok) return MakeError(5, "denied");
  return std::make_unique<int>(7);
}
}  // namespace

TEST(Result, CarriesMoveOnlyValuesOrErrors) {
  auto good = Make(true);
  ASSERT_TRUE(good);
  EXPECT_EQ(**good, 7);
  // Moving the Result first lets value() give the pointer away, since a unique_ptr cannot be
  // copied out.
  std::unique_ptr<int> taken = std::move(good).value();
  EXPECT_EQ(*taken, 7);

  auto bad = Make(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, 5);
  EXPECT_EQ(bad.error().text, "denied");

  Result<void> fine;
  EXPECT_TRUE(fine);
  Result<void> failed = MakeError(2, "missing");
  EXPECT_EQ(failed.error().code, 2);
}
