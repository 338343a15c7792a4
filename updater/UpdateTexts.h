// The updater's user texts: Chinese as the suite has always shown them, English on a system
// whose language is not Chinese (as the plain message box chooses its buttons). Any thread.
#pragma once

enum class UpdateText {
  TempPathFailed,      // "获取临时目录失败!"
  TempFolderFailed,    // followed by the folder
  NetworkFailed,
  ReadVersionFailed,
  UpToDate,            // %s: the installed version
  Question,            // %s, %s: installed and newest version
  Done,
  Failed,
  Title,               // the download dialog's caption
  Downloading,
  DownloadFailed,
  DownloadComplete,
  SizeLine,            // %.02f, %.02f
  SpeedLine,           // %0.2f
  SpeedLabel,
  CancelButton,
  ExitButton,
  CancelQuestion,
  BadSignature,
  BadHash,
  BadSize,
  InsecureAddress,
  StillBusy,
  NoPermission,
  NoSwap,
  NoServer,            // the update server is still the shipped placeholder
  Caption,             // of the message boxes
};

const char* GetUpdateText(UpdateText id);
