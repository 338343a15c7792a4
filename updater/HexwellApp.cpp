#include "updater/HexwellApp.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/AsciiCase.h"
#include "core/ipc/CmdChannel.h"
#include "core/Log.h"
#include "core/ipc/SideProcesses.h"
#include "core/db/SqliteDb.h"
#include "core/SystemUtils.h"
#include "platform/base/Tick.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "platform/sys/SafeFiles.h"
#include "platform/sys/SingleInstanceGuard.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "updater/DialogDownloadProgress.h"
#include "updater/DownloadFile.h"
#include "updater/PackageUnzip.h"
#include "updater/StagedInstall.h"
#include "updater/UpdateSignature.h"
#include "updater/UpdateTexts.h"
#include "updater/VersionCompare.h"
#include "updater/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

// The built-in values of the "UPDATE" settings. The public key is the release key; its
// private half never enters the repository.
constexpr const char* kDefaultServer = kPlaceholderUpdateServer;
constexpr const char* kReleasePublicKey = "07npuioa0xMERel7pDDEhxUCz/ddR6FhXqHkgGdAjTQ=";
constexpr DWORD kSuiteQuitWaitMs = 10000;

CHexwellApp* s_app = nullptr;

std::string Trim(std::string s) {
  const char* blanks = " \t\r\n";
  s.erase(0, s.find_first_not_of(blanks));
  s.erase(s.find_last_not_of(blanks) + 1);
  return s;
}

std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, a.c_str(), b.c_str());
  return buffer;
}

// The server setting as compared with the placeholder: blanks and the closing "/" aside.
std::string TrimmedServer(std::string server) {
  server = Trim(std::move(server));
  if (!server.empty() && server.back() != '/') server += '/';
  return server;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// One download on a worker thread, waited for.
int DownloadAndWait(const std::string& url, const fs::path& target, const UpdateSettings& settings) {
  DownloadJob job;
  job.url = url;
  job.localPath = target;
  job.caFile = settings.caFile;
  job.maxBytes = kMaxVersionFileBytes;
  std::thread worker([&job] { DownloadThreadProc(&job); });
  worker.join();
  return job.result;
}

}  // namespace

UpdateSettings UpdateSettings::Load() {
  UpdateSettings s;
  CSqliteDb& db = GetSqliteDb();
  if (db.Open()) {
    s.server = db.GetConfigValue("UPDATE", "SERVER");
    s.publicKey = db.GetConfigValue("UPDATE", "PUBLIC_KEY");
    s.caFile = db.GetConfigValue("UPDATE", "CA_FILE");
  }
  if (s.server.empty()) s.server = kDefaultServer;
  if (s.publicKey.empty()) s.publicKey = kReleasePublicKey;
  return s;
}

UpdateOffer ReadOffer(const fs::path& versionFile) {
  UpdateOffer offer;
  CXmlDocument doc;
  if (!doc.Load(versionFile) || !doc.FindElement("VersionInfo")) return offer;
  // Each child is searched after the one found last: a file lists them in this order.
  if (doc.FindChild("Size")) offer.size = std::atol(doc.GetChildText().c_str());
  if (doc.FindChild("Size_sp")) offer.patchSize = std::atol(doc.GetChildText().c_str());
  if (doc.FindChild("Install")) {
    const std::string text = doc.GetChildText();
    if (EqualsIgnoringAsciiCase(text, "true")) offer.install = TRUE;
    else if (EqualsIgnoringAsciiCase(text, "false")) offer.install = FALSE;
  }
  if (doc.FindChild("Url_sp")) offer.patchUrl = doc.GetChildText();
  if (doc.FindChild("Url")) offer.url = doc.GetChildText();
  if (doc.FindChild("Log")) offer.log = doc.GetChildText();
  if (doc.FindChild("Sha256_sp")) offer.patchSha256 = Trim(doc.GetChildText());
  if (doc.FindChild("Sha256")) offer.sha256 = Trim(doc.GetChildText());
  return offer;
}

std::string ReadVersion(const fs::path& file, CHexwellApp* app) {
  CXmlDocument doc;
  std::string version;
  doc.Load(file);
  if (doc.FindElement("VersionInfo") && doc.EnterElement() && doc.FindElement("Version"))
    version = Trim(doc.GetElementText());
  if (version.empty() && app) app->ShowMessage(GetUpdateText(UpdateText::ReadVersionFailed), MB_OK | MB_ICONWARNING);
  return version;
}

void RepairObsProfile(const fs::path& programFolder) {
  const fs::path source = programFolder / "basic.ini";
  const fs::path folder = programFolder / "obs/32bit/obs-studio/basic/profiles/未命名";
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(source, ec))) return;
  fs::create_directories(folder, ec);
  const std::string bytes = ReadFileBytes(source);
  if (bytes.empty() && !fs::exists(source, ec)) return;
  // Written anew and renamed over the old profile: a link standing there is replaced.
  const fs::path temp = folder / "basic.ini.velmar-new";
  fs::remove(temp, ec);
  Result<platform::sys::NewFile> out = platform::sys::NewFile::Create(temp, 0644);
  if (!out || !out->Write(bytes.data(), bytes.size()) || !out->Finish()) return;
  fs::rename(temp, folder / "basic.ini", ec);
}

CHexwellApp* GetHexwellApp() { return s_app; }

CHexwellApp::CHexwellApp() : CWinApp("VelmarUpdate") { s_app = this; }

fs::path CHexwellApp::GetExeFolder() const {
  return m_programFolder.empty() ? platform::sys::ProgramFolder() : m_programFolder;
}

int CHexwellApp::ShowMessage(const std::string& text, UINT type) {
  // What the user was told stays in the log for whoever helps them afterwards.
  LogInfo("update: message: %s", text.c_str());
  const int answer = ShowSkinnedMessageBox(nullptr, text.c_str(), GetUpdateText(UpdateText::Caption), type, nullptr);
  LogInfo("update: answer %d", answer);
  return answer;
}

BOOL CHexwellApp::GetTempFolder(fs::path& out) {
  fs::path cache;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') cache = xdg;
  else if (const fs::path home = platform::sys::HomeFolder(); !home.empty()) cache = home / ".cache";
  if (cache.empty()) {
    ShowMessage(GetUpdateText(UpdateText::TempPathFailed), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  out = cache / "VelmarWeiKe" / "update";
  if (Result<void> made = platform::sys::EnsurePrivateFolder(out); !made) {
    LogInfo("update: %s", made.error().text.c_str());
    ShowMessage(std::string(GetUpdateText(UpdateText::TempFolderFailed)) + out.string(), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return TRUE;
}

BOOL CHexwellApp::InitInstance() {
  platform::sys::SingleInstanceGuard guard;
  const Result<platform::sys::InstanceClaim> claim = guard.TryClaim("Ossafern_update");
  if (!claim || *claim != platform::sys::InstanceClaim::Ours) return FALSE;
  const fs::path program = GetExeFolder();
  RemoveLeftoverStaging(program);
  const std::string argument = Trim(m_commandLine);
  if (EqualsIgnoringAsciiCase(argument, "repair_obs")) {
    RepairObsProfile(program);
    return FALSE;
  }
  m_versionArgument = EqualsIgnoringAsciiCase(argument, "open") ? std::string() : argument;
  m_settings = UpdateSettings::Load();
  if (CheckForUpdate()) {
    CDialogDownloadProgress dialog(this);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  return FALSE;
}

BOOL CHexwellApp::CheckForUpdate() {
  fs::path temp;
  if (!GetTempFolder(temp)) return FALSE;
  std::string base = m_settings.server;
  if (!base.empty() && base.back() != '/') base += '/';
  base += kUpdateServerPath;
  bool custom = false;
  const fs::path program = GetExeFolder();
  {
    std::ifstream override(program.parent_path() / "server.bin");
    std::string line;
    if (override && std::getline(override, line) && !Trim(line).empty()) {
      base = Trim(line);
      custom = true;
    }
  }
  if (!custom && TrimmedServer(m_settings.server) == kPlaceholderUpdateServer) {
    LogInfo("update: the update server is still the placeholder %s", kPlaceholderUpdateServer);
    ShowMessage(GetUpdateText(UpdateText::NoServer), MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (!base.empty() && base.back() != '/') base += '/';
  if (!StartsWithNoCase(base, "https://") && !StartsWithNoCase(base, "file:/")) {
    ShowMessage(GetUpdateText(UpdateText::InsecureAddress), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  const fs::path versionFile = temp / kVersionFileName;
  fs::path signatureFile = versionFile;
  signatureFile += ".sig";
  std::error_code ec;
  fs::remove(versionFile, ec);
  fs::remove(signatureFile, ec);
  const std::string url = base + kVersionFileName;
  if (DownloadAndWait(url, versionFile, m_settings) != kDownloadComplete) {
    if (!custom) ShowMessage(GetUpdateText(UpdateText::NetworkFailed), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  // Nothing of the version file is read before its signature is checked.
  const bool signatureThere = DownloadAndWait(url + ".sig", signatureFile, m_settings) == kDownloadComplete;
  if (!signatureThere || !VerifyUpdateSignature(ReadFileBytes(versionFile), ReadFileBytes(signatureFile), m_settings.publicKey)) {
    LogInfo("update: the version file from %s is not signed by the release key", url.c_str());
    fs::remove(versionFile, ec);
    ShowMessage(GetUpdateText(UpdateText::BadSignature), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return CompareAndAsk(versionFile, custom);
}

BOOL CHexwellApp::CompareAndAsk(const fs::path& versionFile, bool customServer) {
  const std::string newest = ReadVersion(versionFile, this);
  if (newest.empty()) return FALSE;
  std::string installed = ReadVersion(GetExeFolder() / kVersionFileName, this);
  if (!m_versionArgument.empty()) installed = m_versionArgument;
  if (installed.empty()) return FALSE;
  const UpdateDue due = CompareVersions(installed, newest, customServer);
  if (!due.due) {
    if (!customServer) ShowMessage(Format(GetUpdateText(UpdateText::UpToDate), installed), MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  const UpdateOffer offer = ReadOffer(versionFile);
  m_install = offer.install;
  m_downloadUrl = offer.url;
  m_packageSize = offer.size;
  m_packageSha256 = offer.sha256;
  m_releaseNotes = offer.log;
  if (!due.mainNewer && !offer.patchUrl.empty()) {
    m_install = FALSE;
    m_downloadUrl = offer.patchUrl;
    m_packageSize = offer.patchSize;
    m_packageSha256 = offer.patchSha256;
  }
  if (m_packageSha256.size() != 64) {
    ShowMessage(GetUpdateText(UpdateText::BadHash), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  if (StartsWithNoCase(m_downloadUrl, "http://")) {
    ShowMessage(GetUpdateText(UpdateText::InsecureAddress), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  const std::string question = Format(GetUpdateText(UpdateText::Question), installed, newest);
  return ShowMessage(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CHexwellApp::StopSuite() {
  m_stoppedMain = false;
  m_stoppedDog = false;
  const fs::path program = GetExeFolder();
  if (IsProgramRunning(m_mainProgram, program)) {
    // The main program refuses "-x" while it records: then it stays, and so does everything.
    CCmdSend send(CmdChannelNames::ForProgram(m_mainProgram));
    send.Send("-x");
    const ULONGLONG until = GetTickCount64() + kSuiteQuitWaitMs;
    while (IsProgramRunning(m_mainProgram, program) && GetTickCount64() < until) Sleep(100);
    if (IsProgramRunning(m_mainProgram, program)) {
      ShowMessage(GetUpdateText(UpdateText::StillBusy), MB_OK | MB_ICONWARNING);
      return FALSE;
    }
    m_stoppedMain = true;
  }
  m_stoppedDog = IsProgramRunning(m_dogProgram, program) != FALSE;
  KillProcessesByName(m_dogProgram, program);
  KillProcessesByName(m_obsProgram, program);
  return TRUE;
}

void CHexwellApp::RestartStoppedSuite() {
  const fs::path program = GetExeFolder();
  // The dog first: a main program started afterwards finds it running and leaves it be.
  if (m_stoppedDog) {
    LogInfo("update: the install failed; %s runs again", m_dogProgram.c_str());
    StartProgramInFolder(program, m_dogProgram);
  }
  if (m_stoppedMain) {
    LogInfo("update: the install failed; %s runs again", m_mainProgram.c_str());
    StartProgramInFolder(program, m_mainProgram);
  }
  m_stoppedMain = m_stoppedDog = false;
}

void CHexwellApp::InstallAndExit(const fs::path& package) {
  const Result<FileDigest> digest = DigestFile(package);
  if (!digest || !EqualsIgnoringAsciiCase(digest->sha256, m_packageSha256)) {
    LogInfo("update: %s does not have the published SHA-256", package.c_str());
    ShowMessage(GetUpdateText(UpdateText::BadHash), MB_OK | MB_ICONERROR);
    return;
  }
  if (m_packageSize > 0 && digest->size != static_cast<std::uint64_t>(m_packageSize)) {
    ShowMessage(GetUpdateText(UpdateText::BadSize), MB_OK | MB_ICONERROR);
    return;
  }
  if (!StopSuite()) return;
  const fs::path program = GetExeFolder();
  std::error_code ec;
  if (m_install) {
    // A fresh private folder for the installer, beside the package.
    const fs::path folder = package.parent_path() / ("full-" + std::to_string(GetTickCount64()));
    if (!platform::sys::EnsurePrivateFolder(folder) || !UnzipPackage(package, folder)) {
      LogInfo("update: the full package %s does not unpack", package.c_str());
      RestartStoppedSuite();
      return;
    }
    Result<platform::sys::ChildProcess> installer = platform::sys::ChildProcess::Start({(folder / "VelmarWeiKe").string()});
    if (installer) {
      installer->Release();
    } else {
      LogInfo("update: cannot start the installer: %s", installer.error().text.c_str());
      RestartStoppedSuite();
    }
    return;
  }
  const Result<void> installed = InstallPatch(package, program);
  if (!installed) {
    RestartStoppedSuite();
    const int code = installed.error().code;
    ShowMessage(GetUpdateText(code == kInstallNoPermission ? UpdateText::NoPermission
                              : code == kInstallNoSwap     ? UpdateText::NoSwap
                                                           : UpdateText::Failed),
                MB_OK | MB_ICONERROR);
    return;
  }
  fs::remove(package, ec);
  StartProgramInFolder(program, m_dogProgram);
  ShowMessage(GetUpdateText(UpdateText::Done), MB_OK | MB_ICONINFORMATION);
}
