// Office documents to PDF through LibreOffice run headless. Each conversion runs soffice with
// an argument vector in a process group of its own, with a private profile that lets no
// document macro run, one conversion at a time in the whole process, and at most 120 s long.
// The PDF appears under its destination name only once it is complete and readable.
// Thread: any thread but the UI thread (a conversion takes seconds); Cancel from any thread.
#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/office/OfficeInstall.h"

namespace platform::office {

// Codes of a failed conversion (Error::code).
enum ConvertCode : int {
  kConvertRefused = 1,     // the content fits no format of the extension: never handed on
  kConvertFailed = 2,      // soffice failed, or made no PDF that opens with a page
  kConvertTimedOut = 3,
  kConvertCancelled = 4,
  kConvertNoProgram = 5,   // soffice could not be started
  kConvertUnreadable = 6,  // the source cannot be read
};

struct ConvertRequest {
  std::filesystem::path source;       // made absolute before it is handed on
  std::filesystem::path destination;  // the finished PDF; its folder holds the temporary one
  OfficeInstall install;
  std::filesystem::path profile;      // the private profile folder (see PrepareProfile)
  DWORD limitMs = 120000;
};

// The argument vector of one soffice run (without the retry filter when `inFilter` is empty).
std::vector<std::string> ConvertArguments(const ConvertRequest& request, const std::filesystem::path& outFolder,
                                          const std::string& inFilter);
// The filter an import is retried with for the WPS kinds, whose content LibreOffice may not
// recognise by itself; empty for other extensions.
std::string RetryFilterFor(const std::filesystem::path& source);
// "file:///..." with every byte outside the unreserved set escaped.
std::string FileUrl(const std::filesystem::path& path);

// Converts, honouring `stop` (the group is ended: SIGTERM, SIGKILL 2 s later). The temporary
// folder is removed on every path.
Result<void> ConvertToPdf(const ConvertRequest& request, std::stop_token stop = {});

// The private profile: its settings file with the highest macro security, then one start of
// soffice that fills in the rest (LibreOffice's first start takes a while). Idempotent: a
// prepared profile returns at once.
Result<void> PrepareProfile(const std::filesystem::path& profile, const OfficeInstall& install,
                            std::stop_token stop = {});
bool IsProfilePrepared(const std::filesystem::path& profile);

// The conversions running in this process now: their soffice process ids.
std::vector<DWORD> RunningConversions();

}  // namespace platform::office
