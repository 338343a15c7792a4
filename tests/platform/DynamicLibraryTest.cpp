// Libraries loaded while the program runs: symbols found and called, and the failures named.
#include <gtest/gtest.h>

#include "platform/sys/DynamicLibrary.h"

using platform::sys::DynamicLibrary;

TEST(DynamicLibrary, LoadsALibraryAndFindsItsFunctions) {
  for (const auto lifetime : {DynamicLibrary::Lifetime::Object, DynamicLibrary::Lifetime::Process}) {
    auto library = DynamicLibrary::Open("libm.so.6", lifetime);
    ASSERT_TRUE(library) << library.error().text;
    using Unary = double (*)(double);
    const auto cosine = reinterpret_cast<Unary>(library->Symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->Symbol("no_such_function_here"), nullptr);
    // Moved, the library is still there for the new owner, and closed once.
    DynamicLibrary moved = std::move(*library);
    EXPECT_NE(moved.Symbol("cos"), nullptr);
  }
}

TEST(DynamicLibrary, AMissingLibraryIsAnErrorThatNamesIt) {
  const auto library = DynamicLibrary::Open("libvelmar-not-installed.so.0");
  ASSERT_FALSE(library);
  EXPECT_NE(library.error().text.find("libvelmar-not-installed.so.0"), std::string::npos);
}
