#include "platform/office/OfficeInstall.h"

#include <cctype>
#include <chrono>
#include <map>
#include <mutex>

#include "platform/sys/ChildProcess.h"
#include "platform/sys/FileSystem.h"

namespace platform::office {
namespace fs = std::filesystem;

namespace {
constexpr const char* kUsualSoffice = "/usr/lib/libreoffice/program/soffice";
constexpr DWORD kVersionLimitMs = 10000;
}  // namespace

OfficeInstall OfficeInstallAt(const fs::path& soffice) {
  std::error_code ec;
  fs::path real = fs::canonical(soffice, ec);
  if (ec) real = soffice;
  return {soffice, real.parent_path()};
}

std::optional<OfficeInstall> FindOfficeInstall() {
  if (auto onPath = platform::sys::FindInPath("soffice")) return OfficeInstallAt(*onPath);
  std::error_code ec;
  if (fs::exists(kUsualSoffice, ec)) return OfficeInstallAt(kUsualSoffice);
  return std::nullopt;
}

std::string_view ComponentLibrary(OfficeComponent component) {
  switch (component) {
    case OfficeComponent::Writer: return "libswlo.so";
    case OfficeComponent::Calc: return "libsclo.so";
    case OfficeComponent::Impress: return "libslideshowlo.so";
  }
  return {};
}

std::string_view ComponentName(OfficeComponent component) {
  switch (component) {
    case OfficeComponent::Writer: return "LibreOffice Writer";
    case OfficeComponent::Calc: return "LibreOffice Calc";
    case OfficeComponent::Impress: return "LibreOffice Impress";
  }
  return {};
}

bool HasComponent(const OfficeInstall& install, OfficeComponent component) {
  if (install.soffice.empty()) return false;
  std::error_code ec;
  return fs::exists(install.programFolder / ComponentLibrary(component), ec);
}

std::string ParseOfficeVersionLine(std::string_view line) {
  // The first word that starts with a digit and holds a dot: "LibreOffice 7.4.7.2 40(Build:2)".
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    const std::string_view word = line.substr(i, end - i);
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) && word.find('.') != std::string_view::npos) {
      std::size_t len = 0;
      while (len < word.size() && (std::isdigit(static_cast<unsigned char>(word[len])) || word[len] == '.')) ++len;
      return std::string(word.substr(0, len));
    }
    i = end;
  }
  return {};
}

std::string OfficeVersion(const OfficeInstall& install) {
  // Never destroyed: a background thread may still ask while the program's statics go.
  static auto* lock = new std::mutex;
  static auto* known = new std::map<fs::path, std::string>;
  std::lock_guard guard(*lock);
  if (auto it = known->find(install.soffice); it != known->end()) return it->second;
  std::string version;
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  options.ownProcessGroup = true;
  auto child = platform::sys::ChildProcess::Start({install.soffice.string(), "--version"}, options);
  if (child) {
    std::string text;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      if (spent.count() >= kVersionLimitMs) break;
      const auto status = child->ReadOutput(text, static_cast<DWORD>(kVersionLimitMs - spent.count()));
      if (status != platform::sys::ChildProcess::ReadStatus::Data) break;
    }
    if (child->Wait(0) != WAIT_OBJECT_0) child->EndGroup(500);
    version = ParseOfficeVersionLine(text);
  }
  (*known)[install.soffice] = version;
  return version;
}

}  // namespace platform::office
