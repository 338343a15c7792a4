#include "tools/velmartool/ToolTexts.h"

#include "skin/parse/ZBParseBase.h"

namespace {

constexpr LANGID kChinese = 0x0804;

struct Texts {
  ToolText id;
  const char* chinese;
  const char* english;
};

constexpr Texts kTexts[] = {
    {ToolText::OsLabel, "操作系统\t\t", "OS\t\t"},
    {ToolText::OsUnknown, "未知操作系统", "Unknown OS"},
    {ToolText::DirectXLabel, "DirectX版本\t", "DirectX\t"},
    {ToolText::NotApplicable, "不适用", "not applicable"},
    {ToolText::VcHeading, "VC运行库安装情况：\r\n", "VC runtimes:\r\n"},
    {ToolText::Vc2010, "VC2010运行库\t\t", "VC2010\t\t"},
    {ToolText::Vc2012, "VC2012运行库\t\t", "VC2012\t\t"},
    {ToolText::Vc2015, "VC2015运行库\t\t", "VC2015\t\t"},
    {ToolText::OfficeHeading, "office安装情况：\r\n", "Office:\r\n"},
    {ToolText::WordInstalled, "Word\t\t已安装\r\n", "Word\t\tinstalled\r\n"},
    {ToolText::WordMissing, "Word\t\t未安装\r\n", "Word\t\tnot installed\r\n"},
    {ToolText::ExcelInstalled, "Excel\t\t已安装\r\n", "Excel\t\tinstalled\r\n"},
    {ToolText::ExcelMissing, "Excel\t\t未安装\r\n", "Excel\t\tnot installed\r\n"},
    {ToolText::PptInstalled, "PPT\t\t已安装\r\n", "PPT\t\tinstalled\r\n"},
    {ToolText::PptMissing, "PPT\t未安装\r\n", "PPT\tnot installed\r\n"},
    {ToolText::MainCameraFound, "主摄\t\t 已检测到\r\n", "Main cam\t\t detected\r\n"},
    {ToolText::MainCameraMissing, "主摄\t\t 未检测到\r\n", "Main cam\t\t not detected\r\n"},
    {ToolText::SecondCameraFound, "副摄\t\t 已检测到\r\n", "Second cam\t\t detected\r\n"},
    {ToolText::SecondCameraMissing, "副摄\t\t 未检测到\r\n", "Second cam\t\t not detected\r\n"},
    {ToolText::DogLabel, "一键微课\t\t", "VelmarDog\t\t"},
    {ToolText::MainProgramLabel, "Velmar微课\t\t", "Velmar微课\t\t"},
    {ToolText::Running, "已运行\r\n", "running\r\n"},
    {ToolText::NotRunning, "未运行\r\n", "not running\r\n"},
    {ToolText::NormalMode, "录制模式\t\t普通模式\r\n", "Rec. mode\t\tnormal\r\n"},
    {ToolText::EnhancedMode, "录制模式\t\t增强模式\r\n", "Rec. mode\t\tenhanced\r\n"},
    {ToolText::MicrophoneNone, "麦克风\t\t未检测到\r\n", "Mic\t\tnot detected\r\n"},
    {ToolText::MicrophoneOne, "麦克风\t\t%s\r\n", "Mic\t\t%s\r\n"},
    {ToolText::MicrophoneNumbered, "麦克风%d\t%s\r\n", "Mic%d\t%s\r\n"},
    {ToolText::SpeakerNone, "扬声器\t\t未检测到\r\n", "Speaker\t\tnot detected\r\n"},
    {ToolText::SpeakerOne, "扬声器\t\t%s\r\n", "Speaker\t\t%s\r\n"},
    {ToolText::SpeakerNumbered, "扬声器%d\t%s\r\n", "Speaker%d\t%s\r\n"},
    {ToolText::AudioOpened, "Audio:\t音频播放器打开成功！\r\n", "Audio:\tThe sound output opened!\r\n"},
    {ToolText::AudioFailed, "Audio:\t音频播放器打开失败, ErrorId: %d,  ErrStr:%s\r\n",
     "Audio:\tThe sound output did not open, ErrorId: %d,  ErrStr:%s\r\n"},
    {ToolText::NoDriver, "没有驱动", "No sound server"},
    {ToolText::FormatRefused, "企图打开一个不被支持的格式", "The sound format is not supported"},
    {ToolText::UnknownAudioError, "未知错误，请参考ErrorId", "Unknown error, see ErrorId"},
    {ToolText::DialogTitle, "Velmar微课软件运行环境检测", "Velmar微课 environment check"},
    {ToolText::CheckButton, "开始检测", "Check"},
    {ToolText::RestartButton, "重启微课", "Restart"},
    {ToolText::AeroOnButton, "开启Aero", "Aero on"},
    {ToolText::AeroOffButton, "关闭Aero", "Aero off"},
    {ToolText::CheckDone, "检测完成", "Check complete"},
    {ToolText::NotWindows7, "非win7系统，不能执行此操作！", "Not Windows 7: this cannot be done here!"},
    {ToolText::FileMissing, "文件不存在！ %s", "File not found! %s"},
    {ToolText::PkexecMissing,
     "缺少 pkexec，无法安装以下软件包：%s\n请先以管理员身份安装 pkexec（apt-get install pkexec），然后再运行 VelmarTool install。",
     "pkexec is missing, so these packages cannot be installed: %s\nAs administrator, install pkexec first "
     "(apt-get install pkexec), then run VelmarTool install again."},
    {ToolText::AboutTitle, "关于 VelmarTool", "About VelmarTool"},
    {ToolText::AboutVersion, "VelmarTool，1.0 版", "VelmarTool, version 1.0"},
    {ToolText::AboutOk, "确定", "OK"},
    {ToolText::AboutMenuItem, "关于 VelmarTool(&A)...", "&About VelmarTool..."},
    {ToolText::Caption, "VelmarTool", "VelmarTool"},
};

}  // namespace

ToolLanguage CurrentToolLanguage() {
  return GetDefaultLanguageId() == kChinese ? ToolLanguage::Chinese : ToolLanguage::English;
}

const char* GetToolText(ToolText id, ToolLanguage language) {
  for (const Texts& t : kTexts) {
    if (t.id == id) return language == ToolLanguage::Chinese ? t.chinese : t.english;
  }
  return "";
}
