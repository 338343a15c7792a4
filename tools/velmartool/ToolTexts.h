// The diagnostics tool's user texts: Chinese as the suite has always shown them, English with
// the same layout (tabs, blanks, line ends) on a system whose language is not Chinese.
// Any thread.
#pragma once

enum class ToolLanguage { Chinese, English };

// From the user's locale.
ToolLanguage CurrentToolLanguage();

enum class ToolText {
  // The report, line by line.
  OsLabel, OsUnknown, DirectXLabel, NotApplicable, VcHeading, Vc2010, Vc2012, Vc2015,
  OfficeHeading, WordInstalled, WordMissing, ExcelInstalled, ExcelMissing, PptInstalled, PptMissing,
  MainCameraFound, MainCameraMissing, SecondCameraFound, SecondCameraMissing,
  DogLabel, MainProgramLabel, Running, NotRunning, NormalMode, EnhancedMode,
  MicrophoneNone, MicrophoneOne, MicrophoneNumbered, SpeakerNone, SpeakerOne, SpeakerNumbered,
  AudioOpened, AudioFailed, NoDriver, FormatRefused, UnknownAudioError,
  // The dialogs and boxes.
  DialogTitle, CheckButton, RestartButton, AeroOnButton, AeroOffButton, CheckDone, NotWindows7, FileMissing,
  AboutTitle, AboutVersion, AboutOk, AboutMenuItem, Caption,
  // "install" on the command line.
  PkexecMissing,
};

const char* GetToolText(ToolText id, ToolLanguage language);
