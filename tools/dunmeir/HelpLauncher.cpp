#include "tools/dunmeir/HelpLauncher.h"

#include "core/ProgramLanguage.h"
#include "core/ShellOpen.h"

bool OpenHelpFile(const std::filesystem::path& programFolder) {
  const std::filesystem::path page = programFolder / HelpPageOfLanguage(LanguageOfProgramFolder(programFolder));
  std::error_code error;
  if (!std::filesystem::is_regular_file(page, error)) return false;
  return ShellOpenIn(page.string(), "", programFolder);
}
