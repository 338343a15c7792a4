// Turns the advanced editor's timeline into the clips of one engine instance (a player or an
// exporter) and draws subtitles and transitions onto every frame the engine plays or exports.
//
// The engine plays video clips back to back and places audio clips on numbered tracks by
// their start, so the composer fills every gap of more than 100 ms between video blocks with a
// black still, gives still pictures to the engine as registered pictures, puts audio blocks on
// the audio track of their editor track and keeps clones of subtitles and transitions for the
// per-frame overlay.
//
// Two composers live in the process: the preview's and the export's.
// Thread: builds run on the caller's thread (the UI thread for the preview, the job thread for
// an export); OnOverlayFrame runs on the engine's thread and takes only the overlay lock.
// Lock order in a build: the track list's reader side, the build lock, one track's reader side
// at a time, the overlay lock around each map insertion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/threads/ReaderWriterGate.h"
#include "platform/base/WinTypes.h"

class CMaterial;
class TimelineTrackList;
class CTextMaterial;
class CZhuanChangMaterial;
struct CClip;

class TimelineComposer {
 public:
  // What the adders answer when there is no instance.
  static constexpr int kNoInstance = 6;
  // A video block that starts at most this long after the previous one's end gets no gap.
  static constexpr int kGapToleranceMs = 100;

  enum Use : int { kPreview = 0, kExport = 1 };

  // The preview's composer, made on first use.
  static TimelineComposer& Get();
  static TimelineComposer& For(int use);

  // The advanced editor's tracks, read by every build; null while no editor exists.
  static void SetTrackList(TimelineTrackList* list);
  static TimelineTrackList* GetTrackList();

  // A picture size as the engine takes it: the nearest multiple of 16, at least 16; 0 or less
  // passes unchanged.
  static int RoundPictureSize(int size);

  TimelineComposer();
  ~TimelineComposer();
  TimelineComposer(const TimelineComposer&) = delete;
  TimelineComposer& operator=(const TimelineComposer&) = delete;

  // The camera picture's form: `use` picks the composer. FALSE when there is no instance or
  // the timeline gave the engine no clip.
  BOOL BuildFromTracks(void* instance, int use, BOOL withAudio, int flags);
  // Rebuilds the instance's clips from every visible track; the number of clips added.
  int BuildFromTracks(void* instance, BOOL withAudio);
  // Rebuilds from one map of start → material: videos and pictures only, with sound, without
  // overlays. The number of clips added.
  int BuildFromMaterialMap(void* instance, const std::map<int, std::unique_ptr<CMaterial>>& materials);
  // Removes every clip of the instance and, when the engine cleared them, the overlay clones.
  int ClearClips();

  int AddVideoClip(const std::string& source, int inMs, int outMs, int startMs, int speed, CMaterial* material,
                   BOOL enableAudio, int volume);
  int AddAudioClip(int trackId, const std::string& source, int inMs, int outMs, int startMs, int speed,
                   CMaterial* material, int volume);
  // A black still from `startMs` to `endMs`, when the gap is longer than the tolerance.
  void AddGap(CMaterial* material, int endMs, int startMs, BOOL enableAudio);

  // The engine's per-frame drawing: 24-bit rows, bottom row first.
  void OnOverlayFrame(uint8_t* pixels, int width, int height, int frameMs);

  // A clip the engine took, in the order added.
  struct AddedClip {
    CClip* clip = nullptr;
    bool video = true;
    int trackId = 0;
    std::string source;
    CMaterial* material = nullptr;
  };

  void* GetInstance() const { return m_instance; }
  // The clips of the last build; their handles live as long as the instance keeps them.
  const std::vector<AddedClip>& GetClips() const { return m_clips; }
  // The material a clip was added for, by the parameter the clip carries (0: none).
  CMaterial* MaterialForParam(int param) const;
  size_t SubtitleCount();
  size_t TransitionCount();

 private:
  struct PictureRows;

  int AddClip(bool video, int trackId, const std::string& source, int inMs, int outMs, int startMs, int speed,
              CMaterial* material, BOOL enableAudio, int volume);
  int AddBlankClip(const PictureRows& picture, int lengthMs, int startMs, CMaterial* material, BOOL enableAudio);
  // Adds a video block; the next free position.
  int AddVideoBlock(CMaterial* material, int pos, BOOL enableAudio, int volume);
  int AddPictureBlock(CMaterial* material, int pos, BOOL enableAudio);
  void AddAudioBlock(CMaterial* material, int trackId);
  void KeepOverlay(const CMaterial& material);
  void ClearOverlaysLocked();
  void DrawSubtitle(uint8_t* pixels, int width, int height, const CTextMaterial& text);
  void DrawTransition(uint8_t* pixels, int width, int height, int frameMs, CZhuanChangMaterial& transition);

  void* m_instance = nullptr;
  ReaderWriterGate m_buildLock;
  // Guards the two maps between builds and the engine's thread.
  std::mutex m_overlayLock;
  std::map<int, std::unique_ptr<CTextMaterial>> m_subtitles;
  std::map<int, std::unique_ptr<CZhuanChangMaterial>> m_transitions;
  // A clip's parameter is its place here plus one: a 32-bit parameter cannot hold the
  // material's address.
  std::vector<AddedClip> m_clips;
};
