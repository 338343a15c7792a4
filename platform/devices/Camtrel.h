// The document camera's extension-unit library: key states, the key-code register of the C498
// model, the indicator light and the portrait mode. Two backends: the real camera, and a
// simulator whose state a test shares through a file (CamtrelSimulator.h) when
// VELMAR_FAKE_CAMTREL names one.
//
// Thread: any; a backend serialises its own calls. Calls may block for as long as the device
// takes to answer, which is why callers watch them.
#pragma once

#include <functional>
#include <string_view>

namespace platform::devices {

inline constexpr const char* kFakeCamtrelVariable = "VELMAR_FAKE_CAMTREL";

// Key codes of the C498 model's register.
inline constexpr int kCamtrelKeyNone = 0;
inline constexpr int kCamtrelKeyLesson = 1;
inline constexpr int kCamtrelKeyPortrait = 4;

class Camtrel {
 public:
  virtual ~Camtrel() = default;

  // Usable extension units; 0 when none.
  virtual int GetDeviceCount() = 0;
  // Opens unit `index` for the calls below; nonzero when it opened.
  virtual int Open(int index) = 0;
  // The C498 key-code register, cleared by the read: kCamtrelKey*; 0 when it cannot be read.
  virtual int ReadKey() = 0;
  // Nonzero when the read worked; *down is then nonzero while the key is held.
  virtual int GetPortraitKey(unsigned char* down) = 0;
  virtual int GetRecordKey(unsigned char* down) = 0;
  // The C497 and the C498 model's light: 1 on, 0 off. Nonzero when it was switched.
  virtual int SetLight(int on) = 0;
  virtual int SetLightC498(int on) = 0;
  // The camera's portrait mode: 1 on, 0 off. Nonzero when it was switched.
  virtual int SetPortrait(int on) = 0;
};

// The backend of this process: the simulator when VELMAR_FAKE_CAMTREL is set, else the real
// camera. Made on first use; lives until the process ends.
Camtrel& GetCamtrel();

// Where the backends report what they cannot do (once each); nothing is reported without one.
using CamtrelLog = std::function<void(std::string_view line)>;
void SetCamtrelLog(CamtrelLog log);

}  // namespace platform::devices
