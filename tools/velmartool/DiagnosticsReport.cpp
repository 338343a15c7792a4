#include "tools/velmartool/DiagnosticsReport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "tools/velmartool/DeviceNameTable.h"

namespace {

// The enhanced recorder needs more than two processors to keep up.
constexpr int kEnhancedModeProcessors = 3;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  if (size > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

class ReportWriter {
 public:
  explicit ReportWriter(ToolLanguage language) : m_language(language) {}

  const char* Text(ToolText id) const { return GetToolText(id, m_language); }
  void Add(ToolText id) { m_report += Text(id); }
  void Add(const std::string& text) { m_report += text; }
  void Separator() { m_report += kReportSeparator; }

  // None, one without a number, or each numbered from 1.
  void Devices(const std::vector<std::string>& names, DeviceListing listing, ToolText none, ToolText one,
               ToolText numbered) {
    DeviceNameTable table{};
    const int count = FillDeviceNames(names, listing, table);
    if (count == 0) return Add(none);
    if (count == 1) return Add(Format(Text(one), table[0].data()));
    for (int i = 0; i < count; ++i) Add(Format(Text(numbered), i + 1, table[static_cast<std::size_t>(i)].data()));
  }

  std::string Take() { return std::move(m_report); }

 private:
  ToolLanguage m_language;
  std::string m_report;
};

ToolText AudioErrorText(platform::av::SoundOpenFailure failure) {
  switch (failure) {
    case platform::av::SoundOpenFailure::NoServer: return ToolText::NoDriver;
    case platform::av::SoundOpenFailure::FormatRefused: return ToolText::FormatRefused;
    case platform::av::SoundOpenFailure::Other: break;
  }
  return ToolText::UnknownAudioError;
}

}  // namespace

std::string BuildDiagnosticsReport(DiagnosticsProbes& probes, ToolLanguage language) {
  ReportWriter r(language);
  const std::string os = probes.GetOsName();
  r.Add(ToolText::OsLabel);
  r.Add(os.empty() ? std::string(r.Text(ToolText::OsUnknown)) : os);
  r.Add("\r\n");
  r.Separator();

  // The Windows libraries these lines were about have no counterpart here; the lines stay where
  // support people look for them.
  r.Add(ToolText::DirectXLabel);
  r.Add(ToolText::NotApplicable);
  r.Add("\r\n");
  r.Separator();
  r.Add(ToolText::VcHeading);
  for (ToolText vc : {ToolText::Vc2010, ToolText::Vc2012, ToolText::Vc2015}) {
    r.Add(vc);
    r.Add(ToolText::NotApplicable);
    r.Add("\r\n");
  }
  r.Separator();

  r.Add(ToolText::OfficeHeading);
  r.Add(probes.CheckOfficeApp(kOfficeWord) ? ToolText::WordInstalled : ToolText::WordMissing);
  r.Add(probes.CheckOfficeApp(kOfficeExcel) ? ToolText::ExcelInstalled : ToolText::ExcelMissing);
  r.Add(probes.CheckOfficeApp(kOfficePowerPoint) ? ToolText::PptInstalled : ToolText::PptMissing);
  r.Separator();

  r.Add(probes.ListCameras(1) ? ToolText::MainCameraFound : ToolText::MainCameraMissing);
  r.Add(probes.ListCameras(0) ? ToolText::SecondCameraFound : ToolText::SecondCameraMissing);
  r.Add(ToolText::DogLabel);
  r.Add(probes.IsExeRunning("VelmarDog") ? ToolText::Running : ToolText::NotRunning);
  r.Add(ToolText::MainProgramLabel);
  r.Add(probes.IsExeRunning("VelmarWeiKe") ? ToolText::Running : ToolText::NotRunning);
  r.Separator();

  const bool enhanced = probes.ProcessorCount() >= kEnhancedModeProcessors && probes.EnhancedRecorderPresent();
  r.Add(enhanced ? ToolText::EnhancedMode : ToolText::NormalMode);
  r.Separator();

  r.Devices(probes.MicrophoneNames(), DeviceListing::Microphones, ToolText::MicrophoneNone, ToolText::MicrophoneOne,
            ToolText::MicrophoneNumbered);
  r.Separator();
  r.Devices(probes.SpeakerNames(), DeviceListing::Speakers, ToolText::SpeakerNone, ToolText::SpeakerOne,
            ToolText::SpeakerNumbered);
  const AudioTestResult audio = probes.TestAudioOutput();
  if (audio.opened) {
    r.Add(ToolText::AudioOpened);
  } else {
    r.Add(Format(r.Text(ToolText::AudioFailed), audio.errorNumber, r.Text(AudioErrorText(audio.failure))));
  }
  r.Separator();
  return r.Take();
}
