#include "board/camera/Snapshot.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"  // MakeUniquePath, GetTimeStamp
#include "core/Log.h"
#include "media/Tramino.h"

namespace {

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

struct EngineBuffer {
  void* data = nullptr;
  ~EngineBuffer() {
    if (data) Tramino_FreeBuf(&data);
  }
};

void ShowError(const char* key) {
  if (BoardHost* host = GetBoardHost()) host->ShowSkinBox(MB_ICONERROR, key);
}

// Creates the file only when the name is free; a name taken meanwhile moves on to the next
// "(n)", so two snapshots of one second never write into one file.
File CreateExclusive(std::filesystem::path& path) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::filesystem::path candidate = MakeUniquePath(path, "");
    if (candidate.empty()) return nullptr;
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      path = candidate;
      return File(file);
    }
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

bool WriteNew(std::filesystem::path& path, const void* data, std::size_t size, bool exclusive) {
  File file = exclusive ? CreateExclusive(path) : File(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  return std::fwrite(data, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
}

}  // namespace

BOOL CaptureSnapshot(const SnapshotSource& from, const std::string& source, std::string& path) {
  void* handle = nullptr;
  void* temporary = nullptr;
  CClip* clip = nullptr;
  auto cleanUp = [&] {
    if (clip) Tramino_DelVClip(handle, &clip);
    if (temporary) Tramino_FreeInstance(&temporary);
  };
  if (from.live) {
    handle = from.player;
  } else if (source.empty()) {
    ShowError("str_msg_camera_closed");
    return FALSE;
  } else {
    if (from.player) {
      handle = from.player;
    } else if (Tramino_GetNewInstance(1, &temporary) == 0 && temporary) {
      handle = temporary;
      if (from.renderWindow) Tramino_SetVPlayWnd(handle, from.renderWindow);
    }
    if (!handle || Tramino_AddVFile(handle, source.c_str(), 3, 50, &clip, 1, 1, 0) != 0 ||
        Tramino_Run(handle, clip, 1, 0, 0, 1) != 0) {
      cleanUp();
      ShowError("str_msg_play_failed");
      return FALSE;
    }
  }

  FrameInfo info{};
  EngineBuffer frame;
  EngineBuffer jpeg;
  int32_t frameBytes = 0;
  int32_t jpegBytes = 0;
  const bool captured =
      Tramino_CapturePictureByPTime(handle, &info, &frame.data, &frameBytes, -1) == 0 &&
      Tramino_CvtToPicture(&info, static_cast<const uint8_t*>(frame.data), frameBytes, 0, &jpeg.data, &jpegBytes,
                           -1, -1) == 0 &&
      jpeg.data && jpegBytes > 0;
  if (!captured) {
    cleanUp();
    path.clear();
    ShowError("str_msg_cap_fail");
    return FALSE;
  }

  std::filesystem::path target = path;
  const bool named = target.empty();
  if (named) {
    BoardHost* host = GetBoardHost();
    const std::filesystem::path folder = (host ? host->GetSavePath() : std::filesystem::path()) / "Image";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    target = folder / ("Cap_" + GetTimeStamp() + ".jpg");
  }
  const bool written = WriteNew(target, jpeg.data, static_cast<std::size_t>(jpegBytes), named);
  cleanUp();
  if (!written) {
    LogInfo("snapshot: cannot write %s", target.c_str());
    path.clear();
    ShowError("str_msg_savefailed");
    return FALSE;
  }
  path = target.string();
  return TRUE;
}
