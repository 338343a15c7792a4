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

  // A preview placed while a file is dragged over the track: snapped, 1 ms earlier on a
  // taken start, selected; no pushing and no history.
  CMaterial* InsertPreview(int start, std::unique_ptr<CMaterial> material);
  // Takes the material out of the map and hands it back; null when it is not there.
  std::unique_ptr<CMaterial> RemoveMaterial(CMaterial* material);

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
  ReaderWriterGate m_gate;
  CMaterial* m_selected = nullptr;
  MaterialMap m_materials;
};
