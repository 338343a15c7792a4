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

#include "core/threads/ReaderWriterGate.h"
#include "editor/compose/Material.h"
#include "editor/compose/TimelineTracks.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CDC;
class CLayerListWnd;
class EditHistory;

enum LayerType : int {
  kLayerVideo = 1,
  kLayerTransition = 2,
  kLayerSubtitle = 3,
  kLayerDubbing = 4,
  kLayerAudio = 5,
};

class CLayer final : public TimelineTrack {
 public:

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
  ReaderWriterGate& GetGate() override { return m_gate; }
  // The map itself, for a reader on another thread that already holds the reader side of the
  // gate (taking it again could wait behind a writer for ever).
  const MaterialMap& GetMaterialsHeld() const override { return m_materials; }
  int GetTrackNumber() const override { return LayerNo; }
  bool IsTrackHidden() const override { return m_hidden != 0; }
  CMaterial* GetSelected() const { return m_selected; }
  void SetSelectedQuiet(CMaterial* material) { m_selected = material; }

  void InvalidateRow();
  void InvalidateHeader();
  void InvalidateBody();

  // Mouse editing and drawing (LayerMouse.cpp); x and y are list-window client coordinates.
  enum PressCode : int { kPressNone = 0, kPressNothing = 1, kPressVolume = 2, kPressAddSubtitle = 3,
                         kPressSound = 4, kPressLock = 5, kPressLeftEdge = 6, kPressRightEdge = 7,
                         kPressBody = 8 };
  int OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  int OnLButtonDblClk(int x, int y);
  int OnRButtonUp(int x, int y);
  void OnDragMove(int x, int y);
  int OnMouseHover(int x, int y);
  void ClearHover();
  bool HasHover() const { return m_hoverVolume || m_hoverAdd || m_hoverSound || m_hoverLock; }
  BOOL HitHeader(POINT point, int& code);
  BOOL HitMaterial(POINT point, int& code, CMaterial*& material);
  void DrawHeader(CDC* dc, const RECT& row);
  void DrawBody(CDC* dc, const RECT& row);
  void OnContextMenu(CMaterial* material, int x, int y);
  void ShowVolume(BOOL force);
  void AddSubtitle();
  void EditSubtitle(CMaterial* material);
  // A material carried here from `source` mid-move: it goes on as this track's move, and its
  // release records one move between the tracks from the state `before`.
  // The grab offset (where in the material the pointer holds it) stays as it was.
  // `holder` has the material now, `origin` had it when the press began.
  void TakeOverMove(CMaterial* material, int x, int grab, CLayer* holder, CLayer* origin,
                    std::unique_ptr<CMaterial> before);
  CLayer* GetMoveOrigin() { return m_moveSource ? m_moveSource : this; }
  // Where in the moved material the pointer holds it (ms from its start).
  int GetGrabOffset() const { return m_lowerBound; }
  // The move was carried to another track: the press ends here and hands its snapshot on.
  std::unique_ptr<CMaterial> AbandonMove();
  int GetPressCode() const { return m_pressCode; }
  // The track's own title ("音频2" for the second audio track).
  std::string GetTitle() const;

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
  // Drag steps of the mouse editing; final: the release.
  void BeginDrag(int code, int x);
  // The time a trim step puts the edge at: within the bounds, on the neighbour when near it
  // (the guide shows it while dragging).
  int TrimTime(int x, bool final, int neighbour);
  void ApplyTrimLeft(int x, bool final);
  void ApplyTrimRight(int x, bool final);
  void ApplyMoveStep(int x);
  void ApplyMove(int x);
  void EndDrag(int code, int x, int y);
  static std::unique_ptr<CMaterial> RemoveFrom(CLayer* source, CMaterial* material);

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

  // Mouse editing.
  int m_pressCode = kPressNone;
  POINT m_pressPoint{};
  int m_doubleClick = 0;
  RECT m_volumeButton{};
  RECT m_addButton{};
  RECT m_soundButton{};
  RECT m_lockButton{};
  bool m_hoverVolume = false;
  bool m_hoverAdd = false;
  bool m_hoverSound = false;
  bool m_hoverLock = false;
  int m_lowerBound = 0;
  int m_upperBound = 0;
  int m_hasNeighbour = 0;
  int m_playHeadInside = 0;
  int m_predecessorStart = -1;
  // The selected material as it was when the drag or edit began.
  std::unique_ptr<CMaterial> m_snapshot;
  // The track a move began on, when it was carried here from there.
  CLayer* m_moveSource = nullptr;
};
