// CHexwellApp: the updater VelmarUpdate. It fetches the signed version file from the update
// server, compares its version with the installed one, asks the user, downloads the package
// with the download dialog and installs it once its hash is right: a patch is unpacked over a
// staged copy of the program folder that replaces it in one step, a full package is unpacked
// into a private folder and its installer started. The suite keeps running until the package
// is there and checked; only then is it asked to quit. With "repair_obs" the updater only
// repairs the OBS profile.
//
// Thread: the UI thread; the downloads run on worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ui/window/WinApp.h"

// The settings of section "UPDATE" of the configuration store, with their built-in values.
struct UpdateSettings {
  std::string server;     // "SERVER": the update server's address
  std::string publicKey;  // "PUBLIC_KEY": base64 Ed25519 key the version file is signed with
  std::string caFile;     // "CA_FILE": certificates to trust; empty: the system's
  static UpdateSettings Load();
};

inline constexpr const char* kUpdateServerPath = "data/upload/videoConv/wk/";
// The value "SERVER" is shipped with until the suite has an update server: no server answers
// there, and a check against it says that none is set rather than that the network failed.
inline constexpr const char* kPlaceholderUpdateServer = "https://update.velmar-weike.cn/";
inline constexpr const char* kVersionFileName = "VelmarWeiKeUpdateInfo.xml";
inline constexpr std::uint64_t kMaxVersionFileBytes = 1 << 20;

// What the version file offers.
struct UpdateOffer {
  std::string version;
  long size = 0;
  long patchSize = 0;
  BOOL install = TRUE;
  std::string patchUrl;
  std::string url;
  std::string log;
  std::string patchSha256;
  std::string sha256;
};

// The offer of a version file (its children read in their fixed order).
UpdateOffer ReadOffer(const std::filesystem::path& versionFile);

class CHexwellApp : public CWinApp {
 public:
  CHexwellApp();

  BOOL InitInstance() override;
  int ExitInstance() override { return 0; }

  // TRUE: the user agreed and the download may start.
  BOOL CheckForUpdate();
  BOOL CompareAndAsk(const std::filesystem::path& versionFile, bool customServer);
  // Checks the package and installs it; the updater ends afterwards.
  void InstallAndExit(const std::filesystem::path& package);

  // The private temporary folder (made when missing), with a message when it cannot be.
  BOOL GetTempFolder(std::filesystem::path& out);
  std::filesystem::path GetExeFolder() const;

  // A message box of the updater; the id of the button pressed.
  virtual int ShowMessage(const std::string& text, UINT type);

  void SetCommandLine(std::string line) { m_commandLine = std::move(line); }

  std::string m_versionArgument;
  std::string m_downloadUrl;
  BOOL m_install = TRUE;
  long m_packageSize = 0;
  std::string m_packageSha256;
  std::string m_releaseNotes;
  UpdateSettings m_settings;
  // The program folder; empty: the executable's.
  std::filesystem::path m_programFolder;
  // The suite's programs that make way for an install (other names only in tests, so that a
  // test never touches a suite that really runs).
  std::string m_mainProgram = "VelmarWeiKe";
  std::string m_dogProgram = "VelmarDog";
  std::string m_obsProgram = "obs32";

 private:
  // Asks the main program to quit and waits for it; FALSE (with the message) when it stays.
  // Notes which of the suite's programs it stopped.
  BOOL StopSuite();
  // After an install that did not happen: the programs StopSuite stopped run again, so the
  // teacher is not left without the suite.
  void RestartStoppedSuite();
  bool m_stoppedMain = false;
  bool m_stoppedDog = false;
  std::string m_commandLine;
};

// The installed or newest version of a version file, trimmed; empty (and the message shown
// by `app` when given) when it has none.
std::string ReadVersion(const std::filesystem::path& file, CHexwellApp* app);

// Copies the program folder's "basic.ini" over the OBS profile's, without following links.
void RepairObsProfile(const std::filesystem::path& programFolder);

CHexwellApp* GetHexwellApp();
