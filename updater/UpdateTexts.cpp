#include "updater/UpdateTexts.h"

#include "skin/parse/ZBParseBase.h"

namespace {

constexpr LANGID kChinese = 0x0804;

struct Texts {
  UpdateText id;
  const char* chinese;
  const char* english;
};

constexpr Texts kTexts[] = {
    {UpdateText::TempPathFailed, "获取临时目录失败!", "Cannot find the temporary folder!"},
    {UpdateText::TempFolderFailed, "创建临时目录失败:\n", "Cannot create the temporary folder:\n"},
    {UpdateText::NetworkFailed, "网络连接失败!", "Network connection failed!"},
    {UpdateText::ReadVersionFailed, "读取版本文件失败", "Cannot read the version file"},
    {UpdateText::UpToDate, "当前版本(V%s)已是最新版本，无需升级。", "The current version (V%s) is the newest; no update is needed."},
    {UpdateText::Question, "温馨提醒：升级前Velmar微课软件将自动退出。\r\n\r\n当前版本%s,最新版本%s,是否要升级?",
     "Note: Velmar微课 will quit before the update.\r\n\r\nCurrent version %s, newest version %s. Update now?"},
    {UpdateText::Done, "更新完成！", "Update complete!"},
    {UpdateText::Failed, "更新失败！", "Update failed!"},
    {UpdateText::Title, "下载", "Download"},
    {UpdateText::Downloading, "正在下载软件，请稍候...", "Downloading the software, please wait..."},
    {UpdateText::DownloadFailed, "下载失败!", "Download failed!"},
    {UpdateText::DownloadComplete, "下载完成!", "Download complete!"},
    {UpdateText::SizeLine, "大小：%.02fMB / %.02fMB", "Size: %.02fMB / %.02fMB"},
    {UpdateText::SpeedLine, "下载速度：%0.2f KB/s \n", "Speed: %0.2f KB/s \n"},
    {UpdateText::SpeedLabel, "下载速度：", "Speed: "},
    {UpdateText::CancelButton, "取消", "Cancel"},
    {UpdateText::ExitButton, "退出", "Exit"},
    {UpdateText::CancelQuestion, "您确定要取消下载吗?", "Do you really want to cancel the download?"},
    {UpdateText::BadSignature, "版本文件的签名无效，已拒绝此次升级。", "The version file's signature is not valid; the update was refused."},
    {UpdateText::BadHash, "升级包校验失败（SHA-256不符或缺失），已拒绝安装。",
     "The update package failed its check (SHA-256 missing or different); it was not installed."},
    {UpdateText::BadSize, "升级包大小不符，已拒绝安装。", "The update package has the wrong size; it was not installed."},
    {UpdateText::InsecureAddress, "升级服务器地址必须以https://开头，已拒绝不安全的地址。",
     "The update server's address must begin with https://; the insecure address was refused."},
    {UpdateText::StillBusy, "Velmar微课仍在忙（可能正在录制），请先停止后再试。",
     "Velmar微课 is still busy (a recording may be running); stop it and try again"},
    {UpdateText::NoPermission, "没有权限修改程序目录，升级未进行。", "No permission to change the program folder; nothing was changed."},
    {UpdateText::NoSwap, "程序目录所在的文件系统不支持一步替换，升级未进行。",
     "The program folder's file system cannot swap folders in one step; nothing was changed."},
    {UpdateText::NoServer, "尚未设置升级服务器，无法检查更新。",
     "No update server is set; updates cannot be checked."},
    {UpdateText::Caption, "Velmar微课升级", "Velmar微课 Update"},
};

}  // namespace

const char* GetUpdateText(UpdateText id) {
  const bool chinese = GetDefaultLanguageId() == kChinese;
  for (const Texts& t : kTexts) {
    if (t.id == id) return chinese ? t.chinese : t.english;
  }
  return "";
}
