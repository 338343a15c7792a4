// The LibreOffice installation that shows Office documents here: where its soffice is, which
// of its programs (Writer, Calc, Impress) are there, and its version. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::office {

enum class OfficeComponent { Writer, Calc, Impress };

struct OfficeInstall {
  std::filesystem::path soffice;        // the program to run; empty: none found
  std::filesystem::path programFolder;  // where its libraries lie (the real soffice's folder)
};

// soffice on PATH, else in LibreOffice's usual program folder; nothing when neither exists.
std::optional<OfficeInstall> FindOfficeInstall();
// An install made of a given soffice (a test's stand-in, say): its program folder is the one
// the path resolves into.
OfficeInstall OfficeInstallAt(const std::filesystem::path& soffice);

// A component counts when its library is there: the nogui packages can each be missing.
bool HasComponent(const OfficeInstall& install, OfficeComponent component);
// The library file a component brings, for the texts that name a missing one.
std::string_view ComponentLibrary(OfficeComponent component);
// "LibreOffice Writer" and so on.
std::string_view ComponentName(OfficeComponent component);

// The version from "soffice --version" ("LibreOffice 7.4.7.2 40(Build:2)" gives "7.4.7.2"),
// asked once per soffice path and at most 10 s long; empty when it cannot be told.
std::string OfficeVersion(const OfficeInstall& install);
// The version number out of that program's version line; empty when there is none.
std::string ParseOfficeVersionLine(std::string_view line);

}  // namespace platform::office
