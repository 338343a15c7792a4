// A second process for the tests of the process lock and the store. Commands:
//   hold <lock name>              takes the lock, says "locked", then waits to be killed (or
//                                 for its input to end)
//   count <home> <key> <rounds>   says "ready", waits for its input to end, then in each round
//                                 increments the setting <key> while holding the store's lock
//                                 and sets the new setting "new-<round>" with history
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/ipc/ProcessLock.h"
#include "core/db/SqliteDb.h"

namespace {

int Hold(const char* name) {
  ProcessLock lock(name);
  if (!lock.IsShared()) {
    std::cout << "unshared" << std::endl;
    return 2;
  }
  lock.Lock();
  std::cout << "locked" << std::endl;
  // Held until killed; the end of the input (the test gone, however it went) ends the wait,
  // so no holder outlives its test.
  while (std::cin.get() != EOF) {
  }
  return 0;
}

int Count(const char* home, const std::string& key, int rounds) {
  setenv("HOME", home, 1);
  CSqliteDb& db = GetSqliteDb();
  if (!db.Open()) return 3;
  std::cout << "ready" << std::endl;
  // Both processes start writing when the test closes their input.
  while (std::cin.get() != EOF) {
  }
  for (int round = 0; round < rounds; ++round) {
    {
      ProcessLock storeLock("VelmarWeiKe_Lock");
      ProcessLockHolder hold(storeLock);
      const int value = std::atoi(db.GetConfig(key).c_str());
      if (!db.SetConfig(key, std::to_string(value + 1))) return 4;
    }
    // The store's own check-then-insert, without the caller's lock around it.
    if (!db.SetConfigValue("TOTAL", "new-" + std::to_string(round), "set", TRUE, FALSE)) return 5;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "hold" && argc == 3) return Hold(argv[2]);
  if (command == "count" && argc == 5) return Count(argv[2], argv[3], std::atoi(argv[4]));
  std::cerr << "usage: store_child hold <name> | count <home> <key> <rounds>" << std::endl;
  return 1;
}
