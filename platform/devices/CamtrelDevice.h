// The real camera. No document gives the registers of its keys and light, so they come from a
// device description beside the program (kCamtrelDescriptionFile; none is shipped). Without
// one every call answers "not supported": reads fail, the light does nothing, and that is
// reported once.
//
// Thread: any; calls are serialised.
#pragma once

#include <filesystem>
#include <mutex>

#include "platform/devices/Camtrel.h"

namespace platform::devices {

inline constexpr const char* kCamtrelDescriptionFile = "Camtrel.json";

class CamtrelDevice final : public Camtrel {
 public:
  explicit CamtrelDevice(std::filesystem::path descriptionFile);

  int GetDeviceCount() override;
  int Open(int index) override;
  int ReadKey() override;
  int GetPortraitKey(unsigned char* down) override;
  int GetRecordKey(unsigned char* down) override;
  int SetLight(int on) override;
  int SetLightC498(int on) override;

 private:
  // Reports once why the camera cannot be reached; always 0.
  int NotSupported(const char* call);

  const std::filesystem::path m_descriptionFile;
  std::mutex m_lock;
  // Guarded by m_lock:
  bool m_reported = false;
};

}  // namespace platform::devices
