/*
 * Chooses the camera backend of the process and implements the real one over a Linux hidraw node.
 * The key-state calls and SetLight take m_lock, load the description on first need, check that
 * their bit is a HID one, find and open the node if none is open, and then read or write it.
 * Reading a key does not wait for one: waiting reports are drained into m_reports and the bit
 * comes from the latest. A read error drops the descriptor, so a later call searches for the
 * device again.
 */
#include "platform/devices/CamtrelDevice.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/devices/CamtrelSimulator.h"
#include "platform/base/WinTypes.h"
#include "platform/sys/Folders.h"
#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace platform::devices {
namespace {

constexpr std::size_t kMaxReportBytes = 64;
// Real ids are one byte, 0 to 255, so -1 cannot collide with one in m_reports.
constexpr int kUnnumbered = -1;  // the key of the latest report of a device without report ids

std::mutex g_logLock;
CamtrelLog g_log;  // guarded by g_logLock

// Sysfs attributes end in a newline, which would make the comparisons with the bare ids fail.
std::string FirstLine(const fs::path& file) {
  std::string text = sys::ReadWholeFile(file);
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

// Whether the device behind a hidraw entry hangs below the USB device 0AC8:C497.
bool IsBelowC497(const fs::path& hidrawEntry) {
  // The link is resolved first because parent_path works on the text of a path, and the USB device
  // is among the parents of the real path only.
  std::error_code ec;
  fs::path device = fs::canonical(hidrawEntry / "device", ec);
  // The walk starts at the HID device itself. The level limit also ends it at the root, which is
  // its own parent.
  for (int level = 0; !ec && level < 8 && device.has_parent_path(); ++level, device = device.parent_path()) {
    if (FirstLine(device / "idVendor") == "0ac8" && FirstLine(device / "idProduct") == "c497") return true;
  }
  return false;
}

}  // namespace

void SetCamtrelLog(CamtrelLog log) {
  std::lock_guard lock(g_logLock);
  g_log = std::move(log);
}

Camtrel& GetCamtrel() {
  // The static is initialised once, even with several threads, so a later change of the variable
  // has no effect. An empty value counts as unset and gives the real camera.
  static const std::unique_ptr<Camtrel> camtrel = []() -> std::unique_ptr<Camtrel> {
    const char* fake = std::getenv(kFakeCamtrelVariable);
    if (fake && *fake) return std::make_unique<CamtrelSimulator>(fake);
    return std::make_unique<CamtrelDevice>(sys::ProgramFolder() / kCamtrelDescriptionFile);
  }();
  return *camtrel;
}

CamtrelDevice::CamtrelDevice(fs::path descriptionFile, fs::path hidrawClass, fs::path devices,
                             std::function<int()> countUnits)
    : m_descriptionFile(std::move(descriptionFile)),
      m_hidrawClass(std::move(hidrawClass)),
      m_devices(std::move(devices)),
      m_countUnits(std::move(countUnits)) {}

// One flag serves the whole object and is set even when no log is installed. SetCamtrelLog
// therefore has to come before the first call that may report, and a second, different problem
// stays silent.
void CamtrelDevice::Report(const std::string& line) {
  if (m_reported) return;
  m_reported = true;
  // The log runs with g_logLock and the device's m_lock held. It must not call SetCamtrelLog or
  // this device, as neither mutex is recursive.
  std::lock_guard lock(g_logLock);
  if (g_log) g_log("Camtrel: " + line + "; the camera's keys, light and portrait mode are not supported");
}

bool CamtrelDevice::Load() {
  if (!m_loaded) {
    // Set before the read, so a missing or bad file is not tried again on every call; a corrected
    // file needs a new object.
    m_loaded = true;
    Result<CamtrelDescription> description = ReadCamtrelDescription(m_descriptionFile);
    if (description) {
      m_description = *description;
    } else if (description.error().code == static_cast<int>(ERROR_FILE_NOT_FOUND)) {
      Report("no " + m_descriptionFile.filename().string() + " beside the program");
    } else {
      Report(description.error().text);
    }
  }
  return m_description.has_value();
}

const CamtrelBit* CamtrelDevice::Usable(const std::optional<CamtrelBit>& bit, const char* call) {
  if (!bit) {
    Report(std::string(call) + " is not in " + m_descriptionFile.filename().string());
    return nullptr;
  }
  if (bit->transport != CamtrelBit::Transport::Hid) {
    Report(std::string(call) + ": the extension-unit transport is not available in this build");
    return nullptr;
  }
  // Points into m_description, which Load sets once and nothing replaces, so the pointer stays
  // good for the rest of the call.
  return &*bit;
}

bool CamtrelDevice::OpenHid() {
  if (m_hid.IsValid()) return true;
  std::error_code ec;
  for (fs::directory_iterator it(m_hidrawClass, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsBelowC497(it->path())) continue;
    const fs::path node = m_devices / it->path().filename();
    // Without O_NONBLOCK the loop in DrainReports would hang on its last read, with m_lock held,
    // until the next key press.
    sys::UniqueFd fd(open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd.IsValid()) continue;  // not ours to open: the udev rule is missing
    m_hid = std::move(fd);
    // Reports of an earlier connection could otherwise show a key as held after the camera was
    // plugged in again.
    m_reports.clear();
    return true;
  }
  return false;
}

void CamtrelDevice::DrainReports() {
  unsigned char buffer[kMaxReportBytes];
  for (;;) {
    // Each read of a hidraw node gives one report, so the loop goes on until none waits; later
    // reports replace earlier ones of the same id.
    const ssize_t n = read(m_hid.Get(), buffer, sizeof buffer);
    if (n > 0) {
      // With numbered reports the first byte is the id; the description says which it is, so
      // the report is kept both ways.
      m_reports[buffer[0]] = std::vector<unsigned char>(buffer, buffer + n);
      m_reports[kUnnumbered] = std::vector<unsigned char>(buffer, buffer + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) m_hid.Reset();  // unplugged: found afresh on the next call
    return;
  }
}

int CamtrelDevice::ReadHidBit(const CamtrelBit& bit, unsigned char* down) {
  if (!OpenHid()) return 0;
  DrainReports();
  // The drain may just have dropped the descriptor. The call then fails instead of answering from
  // old reports.
  if (!m_hid.IsValid()) return 0;
  // No report yet: nothing was pressed since the device was opened.
  const auto found = m_reports.find(bit.report > 0 ? bit.report : kUnnumbered);
  // In a numbered report the byte counts after the id.
  const std::size_t at = static_cast<std::size_t>(bit.byte) + (bit.report > 0 ? 1 : 0);
  // With report 1, byte 2, bit 0 this tests index 3 of the report with mask 0x01; with report 0 it
  // is index 2. A report too short for the byte counts as key up, still with a successful result.
  const bool set = found != m_reports.end() && at < found->second.size() && (found->second[at] & (1u << bit.bit)) != 0;
  if (down) *down = set ? 1 : 0;
  return 1;
}

// The HID device is only a fallback: it is looked for when no extension unit is counted, and never
// adds to that count.
int CamtrelDevice::CountUnits() {
  const int units = m_countUnits ? m_countUnits() : 0;
  if (units > 0) return units;
  return Load() && OpenHid() ? 1 : 0;
}

int CamtrelDevice::GetDeviceCount() {
  std::lock_guard lock(m_lock);
  return CountUnits();
}

int CamtrelDevice::Open(int index) {
  std::lock_guard lock(m_lock);
  // Nothing is held open for the caller: the index is only checked against a fresh count, and the
  // other calls open the HID device themselves. With one unit, index 0 answers 1 and index 1
  // answers 0.
  return index >= 0 && index < CountUnits() ? 1 : 0;
}

int CamtrelDevice::ReadKey() {
  std::lock_guard lock(m_lock);
  if (Load()) (void)Usable(m_description->keyRegister, "keyRegister");
  return 0;
}

int CamtrelDevice::GetPortraitKey(unsigned char* down) {
  std::lock_guard lock(m_lock);
  const CamtrelBit* bit = Load() ? Usable(m_description->portraitKey, "portraitKey") : nullptr;
  return bit ? ReadHidBit(*bit, down) : 0;
}

int CamtrelDevice::GetRecordKey(unsigned char* down) {
  std::lock_guard lock(m_lock);
  const CamtrelBit* bit = Load() ? Usable(m_description->recordKey, "recordKey") : nullptr;
  return bit ? ReadHidBit(*bit, down) : 0;
}

int CamtrelDevice::SetLight(int on) {
  std::lock_guard lock(m_lock);
  const CamtrelBit* bit = Load() ? Usable(m_description->light, "light") : nullptr;
  if (!bit || !OpenHid()) return 0;
  // An output report: the id first when the device numbers its reports.
  std::vector<unsigned char> report(static_cast<std::size_t>(bit->byte) + 1, 0);
  // For report 2, byte 1, bit 0 the bytes sent are 02 00 01 for on and 02 00 00 for off. Other
  // bits of the report go out as 0, so they are not preserved.
  if (on) report[static_cast<std::size_t>(bit->byte)] = static_cast<unsigned char>(1u << bit->bit);
  if (bit->report > 0) report.insert(report.begin(), static_cast<unsigned char>(bit->report));
  return write(m_hid.Get(), report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 1 : 0;
}

int CamtrelDevice::SetLightC498(int) {
  std::lock_guard lock(m_lock);
  if (Load()) (void)Usable(m_description->lightC498, "lightC498");
  return 0;
}

int CamtrelDevice::SetPortrait(int) {
  std::lock_guard lock(m_lock);
  if (Load()) Report("portrait mode: no register of the camera is known for it");
  return 0;
}

}  // namespace platform::devices
