// The simulated camera: its whole state lies in one small text file ("name=value" lines), read
// and written under a file lock on every call, so that a test process presses keys, sets the
// key-code register, makes the next call block and reads the light that another process (the
// program under test) switched. A missing file is a camera without units.
//
// Thread: any; every call takes the file lock.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/base/Result.h"
#include "platform/devices/Camtrel.h"

namespace platform::devices {

struct CamtrelSimState {
  int units = 0;           // what GetDeviceCount answers
  int keyCode = 0;         // the C498 key-code register; ReadKey clears it
  int portraitDown = 0;    // held keys of the C497 model
  int recordDown = 0;
  int keyReadFails = 0;    // GetPortraitKey answers 0 (failed) while set
  int light = -1;          // last SetLight: -1 never called, 0 off, 1 on
  int lightC498 = -1;      // last SetLightC498
  int portrait = -1;       // last SetPortrait
  int blockMs = 0;         // the next call sleeps this long (the field is cleared by it)
  int opens = 0;           // Open calls so far
  int keyReads = 0;        // ReadKey calls so far
};

class CamtrelSimulator final : public Camtrel {
 public:
  explicit CamtrelSimulator(std::filesystem::path stateFile);

  // The state as it is now (defaults for a missing or unreadable file).
  static CamtrelSimState Read(const std::filesystem::path& stateFile);
  // Reads, changes and writes the state under the lock, so no other process's change is lost.
  static Result<void> Update(const std::filesystem::path& stateFile, const std::function<void(CamtrelSimState&)>& change);

  int GetDeviceCount() override;
  int Open(int index) override;
  int ReadKey() override;
  int GetPortraitKey(unsigned char* down) override;
  int GetRecordKey(unsigned char* down) override;
  int SetLight(int on) override;
  int SetLightC498(int on) override;
  int SetPortrait(int on) override;

 private:
  // One call: honours a pending block, then applies `call` to the state under the lock.
  int Call(const std::function<int(CamtrelSimState&)>& call);

  std::filesystem::path m_stateFile;
};

}  // namespace platform::devices
