#include "platform/devices/CamtrelDevice.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/devices/CamtrelSimulator.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;

namespace platform::devices {
namespace {

std::mutex g_logLock;
CamtrelLog g_log;  // guarded by g_logLock

void Report(const std::string& line) {
  std::lock_guard lock(g_logLock);
  if (g_log) g_log(line);
}

}  // namespace

void SetCamtrelLog(CamtrelLog log) {
  std::lock_guard lock(g_logLock);
  g_log = std::move(log);
}

Camtrel& GetCamtrel() {
  static const std::unique_ptr<Camtrel> camtrel = []() -> std::unique_ptr<Camtrel> {
    const char* fake = std::getenv(kFakeCamtrelVariable);
    if (fake && *fake) return std::make_unique<CamtrelSimulator>(fake);
    return std::make_unique<CamtrelDevice>(sys::ProgramFolder() / kCamtrelDescriptionFile);
  }();
  return *camtrel;
}

CamtrelDevice::CamtrelDevice(fs::path descriptionFile) : m_descriptionFile(std::move(descriptionFile)) {}

int CamtrelDevice::NotSupported(const char* call) {
  std::lock_guard lock(m_lock);
  if (m_reported) return 0;
  m_reported = true;
  std::error_code ec;
  if (fs::exists(m_descriptionFile, ec)) {
    Report(std::string("Camtrel: ") + call + ": the transports of " + m_descriptionFile.filename().string() +
           " are not available in this build; the camera's keys and light are not supported");
  } else {
    Report(std::string("Camtrel: ") + call + ": no " + m_descriptionFile.filename().string() +
           " beside the program; the camera's keys and light are not supported");
  }
  return 0;
}

int CamtrelDevice::GetDeviceCount() { return NotSupported("GetDeviceCount"); }
int CamtrelDevice::Open(int) { return NotSupported("Open"); }
int CamtrelDevice::ReadKey() { return NotSupported("ReadKey"); }

int CamtrelDevice::GetPortraitKey(unsigned char*) { return NotSupported("GetPortraitKey"); }
int CamtrelDevice::GetRecordKey(unsigned char*) { return NotSupported("GetRecordKey"); }
int CamtrelDevice::SetLight(int) { return NotSupported("SetLight"); }
int CamtrelDevice::SetLightC498(int) { return NotSupported("SetLightC498"); }

}  // namespace platform::devices
