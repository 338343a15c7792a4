#include "tools/velmartool/DiagnosticsProbes.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "core/ipc/SideProcesses.h"
#include "platform/av/Microphones.h"
#include "platform/base/Thread.h"
#include "platform/office/OfficeInstall.h"
#include "platform/sys/SystemFacts.h"
#include "platform/sys/UsbDevices.h"

namespace {

using std::chrono::milliseconds;

// A sound server that stops answering would hold a listing for its own half-minute timeouts.
constexpr milliseconds kListingLimit{3000};

// The answer of work when it comes within limit; otherwise nothing, and the work finishes (or
// hangs) on its own thread without anyone waiting for it.
template <typename T, typename Work>
std::optional<T> AnswerWithin(Work work, milliseconds limit) {
  auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
  std::future<T> answer = task->get_future();
  platform::StartThread("tool-probe", [task](std::stop_token) { (*task)(); }).detach();
  if (answer.wait_for(limit) != std::future_status::ready) return std::nullopt;
  return answer.get();
}

template <typename Device, typename List>
std::vector<std::string> DescriptionsWithin(List list) {
  auto names = AnswerWithin<std::vector<std::string>>(
      [list] {
        std::vector<std::string> descriptions;
        auto devices = list();
        if (!devices) return descriptions;
        for (const Device& device : *devices) descriptions.push_back(device.description);
        return descriptions;
      },
      kListingLimit);
  return names.value_or(std::vector<std::string>{});
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

int FindCamera(const std::vector<std::string>& usbIds, int main) {
  for (const std::string& id : usbIds) {
    const std::string upper = Upper(id);
    auto has = [&](const char* part) { return upper.find(part) != std::string::npos; };
    if (has("VID_0AC8&PID_C497") || has("VID_0AC8&PID_C499")) {
      if (main == 0) return 1;
    } else if (has("VID_0AC8&PID_C498")) {
      if (main == 1) return 1;
    }
  }
  return 0;
}

SystemProbes::SystemProbes(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

std::string SystemProbes::GetOsName() { return platform::sys::DistributionName(); }

int SystemProbes::CheckOfficeApp(int kind) {
  using platform::office::OfficeComponent;
  std::optional<OfficeComponent> component;
  if (kind == kOfficePowerPoint) component = OfficeComponent::Impress;
  else if (kind == kOfficeWord) component = OfficeComponent::Writer;
  else if (kind == kOfficeExcel) component = OfficeComponent::Calc;
  if (!component) return 0;
  const auto install = platform::office::FindOfficeInstall();
  return install && platform::office::HasComponent(*install, *component) ? 1 : 0;
}

int SystemProbes::IsExeRunning(const std::string& name) { return IsProgramRunning(name) ? 1 : 0; }

int SystemProbes::ListCameras(int main) { return FindCamera(platform::sys::EnumUsbDeviceIds(), main); }

std::vector<std::string> SystemProbes::MicrophoneNames() {
  return DescriptionsWithin<platform::av::SoundSourceInfo>(&platform::av::ListMicrophones);
}

std::vector<std::string> SystemProbes::SpeakerNames() {
  return DescriptionsWithin<platform::av::SoundSinkInfo>(&platform::av::ListSoundSinks);
}

AudioTestResult SystemProbes::TestAudioOutput() {
  // Open and close: nothing is played. The output's own limits bound the wait.
  platform::av::SoundOutput output;
  platform::av::SoundOutput::Options options;
  options.sampleRate = 44100;
  options.channels = 2;
  const Result<void> opened = output.Open(options);
  AudioTestResult result;
  result.opened = static_cast<bool>(opened);
  if (!opened) {
    result.errorNumber = opened.error().code;
    result.failure = platform::av::ClassifySoundOpenError(opened.error().code);
  }
  output.Close();
  return result;
}

int SystemProbes::ProcessorCount() { return platform::sys::CpuCount(); }

bool SystemProbes::EnhancedRecorderPresent() {
  std::error_code error;
  return std::filesystem::is_regular_file(m_programFolder / kEnhancedRecorderPath, error);
}
