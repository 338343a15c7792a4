// Counts the program's allocations (the global operator new is replaced), so that a
// benchmark can show that a loop allocates nothing. Any thread.
#pragma once

long long AllocationCount();
