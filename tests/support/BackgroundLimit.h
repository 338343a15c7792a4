// How long the tests wait for work that the suite does on background threads.
#pragma once

namespace testing_support {

// Background threads run at nice 10: beside a load of twice the processors such a thread gets
// about a tenth of a busy thread's share, so a second's work can take most of a minute.
inline constexpr int kBackgroundWorkLimitMs = 60000;

}  // namespace testing_support
