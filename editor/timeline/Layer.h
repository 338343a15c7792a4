// One track of the advanced editor's timeline (video, transition, subtitle, dubbing or audio).
// It owns the materials placed on it, keyed by start time, and carries the timeline's editing
// rules: where a new material lands, how it snaps to its neighbours, how later materials are
// pushed aside or pulled back, how a material is split or cut, and how a track is restored
// from a project file. Every edit that can be undone is one step of the list window's edit
// history.
//
// Invariant: every key equals its material's SPTime; a start holds one material.
// Thread: the UI thread; other threads read the materials under the reader side of the gate.
#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ReaderWriterGate.h"
#include "editor/timeline/Material.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CLayerListWnd;
class EditHistory;

enum LayerType : int {
  kLayerVideo = 1,
  kLayerTransition = 2,
  kLayerSubtitle = 3,
  kLayerDubbing = 4,
  kLayerAudio = 5,
};

class CLayer {
 public:
  using MaterialMap = std::map<int, std::unique_ptr<CMaterial>>;

  CLayer(int layerNo, int layerType, int hidden, CLayerListWnd* owner);
  ~CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;

  // Places the material (fit: snapped to its neighbours and making room); the placed start,
  // or -1 when there is no material or its start is taken (the material is then freed).
  int AddMaterial(int start, std::unique_ptr<CMaterial> material, BOOL fit);
  int AddVideo(const std::string& path, int start, int duration, int width, int height);
  int AddPicture(const std::string& path, int start, int duration, int width, int height);
  int AddAudio(const std::string& path, int start, int duration, int speed, int sourceStart);
  int AddTransition(int type, const std::string& path, int start, int duration);
  int AddText(const std::string& text, int start, int duration, const LOGFONTW& font, COLORREF color, float x,
              float y, int boxWidth, int boxHeight);
  void DeleteAt(int start);
  void DeleteSelected();
  // Deletes every material; no undo.
  void Clear();
  int Split(int time);
  int CutRange(int from, int to);
  int SetVolumeAtPlayPosition(int volume);
  void ToggleSound();
  void ToggleLock();
  void SelectMaterial(CMaterial* material);
  void LocateMaterial(CMaterial* material);

  int Snap(int start, const CMaterial* material, BOOL showGuide);
  int MakeRoom(int start, const CMaterial* material, BOOL skipSameStart);
  void CloseGap(int after, int amount);

  // Drop preview (LayerDrop.cpp). While a file is dragged over the track its material is
  // shown on it: BackupMaterials remembers the track as it is, each move of the pointer puts
  // the track back with RestoreMaterials and the preview in again with InsertPreview, and the
  // drop ends with CommitDrop (or with RestoreMaterials alone when the drag leaves).
  void BackupMaterials();
  // Puts every material of the backup still on the track back at its start. Materials that
  // came since (the preview) leave the map and are handed back, in start order; a preview is
  // on no history record, and should anything else be, the records of this track go first.
  [[nodiscard]] std::vector<std::unique_ptr<CMaterial>> RestoreMaterials();
  // Materials built as the Add operations build them, without waveform request and history,
  // placed with InsertPreview; the preview, or null when the track does not take the kind.
  CMaterial* CreateVideoPreview(const std::string& path, int start, int duration, int width, int height);
  CMaterial* CreatePicturePreview(const std::string& path, int start, int duration, int width, int height);
  CMaterial* CreateAudioPreview(const std::string& path, int start, int duration);
  // A preview placed while a file is dragged over the track: snapped, 1 ms earlier on a
  // taken start, selected; no pushing and no history.
  CMaterial* InsertPreview(int start, std::unique_ptr<CMaterial> material);
  // Takes the material out of the map and hands it back; null when it is not there.
  std::unique_ptr<CMaterial> RemoveMaterial(CMaterial* material);
  // The drop: the track as it was, then the preview added there for good (made room for, one
  // undo step) with its waveform asked for. The placed start, -1 when the preview was not on
  // the track or its start is taken.
  int CommitDrop(int start, CMaterial* preview);

  // Voice-over (LayerDrop.cpp), on the dubbing track only. The room a recording from the time
  // has: -1 unlimited (or not the dubbing track), 0 none (the time lies inside a material),
  // else the start of the next material, where recording must stop.
  int GetRoomAhead(int time);
  // The recording's material, 1 ms long until it ends; the placed start or -1.
  int BeginDubbingClip(const std::string& path, int start);
  // The recording's final length; its waveform is asked for again.
  void EndDubbingClip(int length);
  CMaterial* GetRecordingMaterial() const { return m_recording; }

  int GetEndTime();
  CMaterial* GetFirstMaterial();
  CMaterial* GetLastMaterial();
  int HasVideoOrPicture();
  CMaterial* FindTextAt(int time);
  int GetSourceAt(int time, int& width, int& height, std::vector<std::string>& paths);
  // The material covering the time, null when none.
  CMaterial* FindAt(int time);

  void WriteJson(Json::Value& object);
  bool ReadJson(const Json::Value& object);

  // For the edit history: the material off the map (null when it is not there), and back in
  // (handed back when its start is taken). Neither records anything.
  std::unique_ptr<CMaterial> DetachMaterial(CMaterial* material);
  std::unique_ptr<CMaterial> AttachMaterial(std::unique_ptr<CMaterial> material);
  void OnHistoryApplied();

  // The materials in start order, for readers that must not hold the gate.
  std::vector<CMaterial*> GetMaterials();
  // The map's keys with their materials, to check the map against its invariant.
  std::vector<std::pair<int, CMaterial*>> GetEntries();
  size_t GetMaterialCount();
  ReaderWriterGate& GetGate() { return m_gate; }
  // The map itself, for a reader on another thread that already holds the reader side of the
  // gate (taking it again could wait behind a writer for ever).
  const MaterialMap& GetMaterialsHeld() const { return m_materials; }
  CMaterial* GetSelected() const { return m_selected; }
  void SetSelectedQuiet(CMaterial* material) { m_selected = material; }

  void InvalidateRow();
  void InvalidateBody();

  int LayerNo;
  int m_hidden;
  int LayerType;
  int m_visibleTop = 0;
  int m_visibleBottom = 0;
  int LayerShowIdx = 0;
  RECT m_row{};
  int IsLayerLock = 0;
  int IsPlaySound = 1;

 private:
  bool Accepts(int materialType) const;
  EditHistory* History();
  int PlayPosition();
  void SetPlayPosition(int ms);
  void AfterChange();
  // The track's own placing of a new material: pushes the add into the history.
  int Place(std::unique_ptr<CMaterial> material, int start, BOOL fit);
  // Converts a timeline length to source time for the speed.
  static int ToSourceTime(int speed, int ms);

  CLayerListWnd* m_owner;
  // Lock order: m_backupGate, then m_gate.
  ReaderWriterGate m_backupGate;
  ReaderWriterGate m_gate;
  CMaterial* m_selected = nullptr;
  MaterialMap m_materials;
  // Guarded by m_backupGate: the map as BackupMaterials saw it. It never owns and is never
  // read through; only materials still in m_materials are looked at.
  std::map<int, const CMaterial*> m_backup;
  // The dubbing material being recorded; owned by the map (or the history).
  CMaterial* m_recording = nullptr;
};
