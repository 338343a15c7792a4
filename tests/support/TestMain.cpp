// The main of every test program: the isolated HOME is in place before any test (or any
// static initialiser of the code under test that runs later) looks at the environment.
#include <gmock/gmock.h>

namespace testing_support {
void InstallTestHome();
}

int main(int argc, char** argv) {
  testing_support::InstallTestHome();
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
