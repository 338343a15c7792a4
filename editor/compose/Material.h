// The materials of the advanced editor's timeline: one block on a track (a piece of a video or
// audio file, a still picture, a subtitle or a transition). A material knows where it lies on
// the timeline, how it plays, how to copy, clone and compare itself and how to write and read
// itself as a project-file object; these live in the composer's library, which the export job
// program links without any window. Drawing its block, its icon and its waveform is the
// track list's side (editor/timeline/MaterialDraw.cpp, in the editor library).
//
// Times: `Dur`, `MaxDur` and the cut list are source milliseconds at normal speed; `SPTime` is
// timeline time, converted by `Speed`.
// Thread: the UI thread; the composer's clones are drawn on the engine's thread.
#pragma once

#include <json/value.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/GdiTypes.h"

class BlockPicture;
class CLayerListWnd;
class CDC;
class ClipWaveform;
struct BlockLook;
struct _ZB_IMAGEEX;
namespace Gdiplus {
class Graphics;
class Image;
}  // namespace Gdiplus

enum MaterialType : int {
  kMaterialVideo = 0,
  kMaterialAudio = 1,
  kMaterialPicture = 2,
  kMaterialText = 3,
  kMaterialMosaic = 4,
  kMaterialFade = 5,
};

// ×1/4, ×1/3, ×1/2, ×1, ×2, ×3, ×4.
enum SpeedIndex : int { kSpeedQuarter = 0, kSpeedThird = 1, kSpeedHalf = 2, kSpeedNormal = 3, kSpeedDouble = 4,
                        kSpeedTriple = 5, kSpeedQuadruple = 6 };

class CMaterial {
 public:
  CMaterial(CLayerListWnd* owner, std::string path, int type, int duration, int width, int height);
  CMaterial(const CMaterial&) = delete;
  CMaterial& operator=(const CMaterial&) = delete;
  virtual ~CMaterial();

  // The base fields only (path, type, MatS, sizes, SPTime, Dur, drawn rectangle, IsCuted,
  // Speed, IsPlayA, Volume, IsHaveA); owner, icons and waveform stay.
  virtual void CopyFrom(const CMaterial& other);
  virtual std::unique_ptr<CMaterial> Clone() const;
  virtual bool Equals(const CMaterial& other) const;
  virtual void SetPath(const std::string& path);
  virtual std::string GetPath() const;
  virtual std::string GetDisplayName() const;
  virtual bool IsSourceUsable() const;
  virtual void WriteJson(Json::Value& object) const;
  virtual void ReadJson(const Json::Value& object);

  // The block's length on the timeline.
  int GetDisplayDuration() const;
  int GetEffectiveVolume(bool respectPlayFlag) const;
  ClipWaveform* GetWaveform() const { return m_waveform.get(); }
  CLayerListWnd* GetOwner() const { return m_owner; }

  // IsSourceUsable as drawing sees it, without looking at the disk on every paint: the file
  // is looked at again when the path changes, when the block is placed again
  // (ForgetSourceCheck) and when the last look is kSourceRecheckMs old, so that a file deleted
  // or put back outside the program shows at a paint soon after.
  bool IsSourceUsableForDrawing();
  void ForgetSourceCheck() { m_sourceChecked = false; }
  static constexpr DWORD kSourceRecheckMs = 2000;

  // ---- The drawing side: defined in editor/timeline/MaterialDraw.cpp, in the editor library,
  // which the track list links and the export job program does not.
  // Not virtual: no kind draws itself otherwise, and the table of virtual functions the model
  // library emits must not need the editor's drawing.
  void Draw(CDC* dc, const RECT& block, const RECT& visible, bool selected);
  // Where a block's label starts, from its left edge; its icon ends before it, even when the
  // block is narrower and the icon shows past its right edge.
  static constexpr int kLabelLeft = 48;
  // Asks the waveform service for the envelope of the block's sound.
  void RefreshWaveform();
  // The skin image names of the block's icon.
  std::string GetIconName() const;
  // The block's icon and where Draw puts it for the outline rectangle r; null without one.
  _ZB_IMAGEEX* GetIcon(const RECT& r, RECT& where);
  static void DrawIcon(CDC* dc, _ZB_IMAGEEX* icon, const RECT& where);
  // Fills the material's side of the look Draw gives the block (selection, source, label,
  // icon, waveform); the track fills in the geometry and its backdrop.
  void DescribeLook(BlockLook& look, const RECT& block, const RECT& visible, bool selected);
  // The picture the track keeps of the block; dropped while the block is out of view.
  BlockPicture& GetPicture();
  void DropPicture();

  // Materials alive in the process: each lives in exactly one place, so tests count them.
  static int LiveCount() { return s_live.load(); }

  std::string m_path;
  int MatT = kMaterialVideo;
  int MatS = 0;
  int Width = 0;
  int Height = 0;
  int SPTime = -1;
  int Dur = 0;
  RECT CurRec{};
  int IsCuted = 1;
  int Speed = kSpeedNormal;
  int IsPlayA = 1;
  int Volume = 50;
  int IsHaveA = 1;

 protected:
  // For the project reader: empty path, no waveform.
  explicit CMaterial(int type);
  void CopyWaveformFrom(const CMaterial& other);
  void WriteBaseJson(Json::Value& object) const;
  void ReadBaseJson(const Json::Value& object);

  std::unique_ptr<ClipWaveform> m_waveform;
  CLayerListWnd* m_owner = nullptr;

 private:
  static std::atomic<int> s_live;

  bool m_sourceChecked = false;
  bool m_sourceUsable = false;
  std::string m_sourceCheckedPath;
  DWORD m_sourceCheckedAt = 0;
  std::unique_ptr<BlockPicture> m_picture;
};

// A material with a source time range: audio or video.
class CAVMaterial : public CMaterial {
 public:
  using CutList = std::map<int, int>;  // source in-point → segment length

  CAVMaterial(CLayerListWnd* owner, std::string path, int type, int duration, int fullLength, int width, int height,
              int waveformStart);
  std::unique_ptr<CMaterial> Clone() const override;
  bool Equals(const CMaterial& other) const override;
  void WriteJson(Json::Value& object) const override;
  void ReadJson(const Json::Value& object) override;

  // A voice-over growing: Dur, the segment at in-point 0 and MaxDur become ms. Drawing side
  // (it asks for the waveform again).
  void SetRecordedLength(int ms);
  // Full copy; assigning a material to itself does nothing.
  void Assign(const CAVMaterial& other);
  // The source start of the first cut segment (0 when the list is empty).
  int GetSourceStart() const;

  int MaxDur = 0;
  CutList lipList;

 protected:
  explicit CAVMaterial(int type) : CMaterial(type) {}
  void CopyAvFields(const CAVMaterial& other);
  // `describe` is a literal or null: the tree keeps it by pointer.
  void WriteAvJson(Json::Value& object, const char* describe) const;
};

class CVideoMaterial : public CAVMaterial {
 public:
  CVideoMaterial(CLayerListWnd* owner, std::string path, int duration, int width, int height, int waveformStart);
  CVideoMaterial() : CAVMaterial(kMaterialVideo) {}
  std::unique_ptr<CMaterial> Clone() const override;
  bool IsSourceUsable() const override;
  void WriteJson(Json::Value& object) const override;
};

class CAudioMaterial : public CAVMaterial {
 public:
  CAudioMaterial(CLayerListWnd* owner, std::string path, int duration);
  CAudioMaterial() : CAVMaterial(kMaterialAudio) {}
  std::unique_ptr<CMaterial> Clone() const override;
  bool IsSourceUsable() const override;
  void WriteJson(Json::Value& object) const override;
};

class CPicMaterial : public CMaterial {
 public:
  CPicMaterial(CLayerListWnd* owner, std::string path, int duration, int width, int height)
      : CMaterial(owner, std::move(path), kMaterialPicture, duration, width, height) {}
  CPicMaterial() : CMaterial(kMaterialPicture) {}
  std::unique_ptr<CMaterial> Clone() const override;
  bool IsSourceUsable() const override;
  void WriteJson(Json::Value& object) const override;
};

// The character height a new subtitle starts with.
inline constexpr int kSubtitleDefaultHeight = 26;

class CTextMaterial : public CMaterial {
 public:
  CTextMaterial(CLayerListWnd* owner, std::string text, int duration, const LOGFONTW& font, COLORREF color,
                float bottomCenterX, float bottomCenterY, int boxWidth, int boxHeight);
  CTextMaterial() : CMaterial(kMaterialText) {}
  std::unique_ptr<CMaterial> Clone() const override;
  bool Equals(const CMaterial& other) const override;
  bool IsSourceUsable() const override;
  void WriteJson(Json::Value& object) const override;
  void ReadJson(const Json::Value& object) override;
  void Assign(const CTextMaterial& other);

  LOGFONTW m_font{};
  COLORREF m_color = 0;
  float BottomCenter_X = 0.5f;
  float BottomCenter_Y = 0.9f;
  int size_cx = 0;
  int size_cy = 0;

 private:
  void CopyTextFields(const CTextMaterial& other);
};

// A mosaic or fade transition. The mosaic covers the frame with 32-pixel cells and uncovers
// one more cell per step in random order: each cell keeps its reveal rank, and step s covers
// the cells whose rank is at least s, so a plan costs one number per cell.
class CZhuanChangMaterial : public CMaterial {
 public:
  static constexpr int kCellSize = 32;

  CZhuanChangMaterial(CLayerListWnd* owner, std::string effectPath, int type, int duration);
  CZhuanChangMaterial() : CMaterial(kMaterialMosaic) {}
  std::unique_ptr<CMaterial> Clone() const override;
  bool Equals(const CMaterial& other) const override;
  std::string GetDisplayName() const override;
  void WriteJson(Json::Value& object) const override;
  void ReadJson(const Json::Value& object) override;
  void Assign(const CZhuanChangMaterial& other);

  // Builds the plan for a frame of width × height, or keeps the one there is for that width.
  bool BuildMosaicPlan(int width, int height);
  // The cells covered at frame time t: nothing before the transition's first millisecond.
  std::vector<RECT> GetMosaicCells(int frameTime, int width, int height);
  void DrawMosaic(Gdiplus::Graphics* graphics, Gdiplus::Image* picture, int frameTime, int width, int height);
  bool HasPlan() const { return !m_revealRank.empty(); }
  size_t GetPlanBytes() const { return m_revealRank.capacity() * sizeof(int); }

  int MasikWidth = 0;
  int MasikSecond = 0;
  int XCnt = 0;
  int YCnt = 0;

 private:
  void CopyMosaicNumbers(const CZhuanChangMaterial& other);

  std::vector<int> m_revealRank;  // by cell number c: column c / YCnt, row c % YCnt
};

// The skin's texts by key, for the names of the transitions; the editor installs its skin's with
// the skin. Without one, as in the export job program, those names are empty.
using MaterialTextLookup = std::string (*)(std::string_view key);
void SetMaterialTexts(MaterialTextLookup lookup);

// Makes the material class a project object's "MatT" names (null for an unknown kind) and
// lets it read the object.
std::unique_ptr<CMaterial> ReadMaterialJson(const Json::Value& object);

// Gives `to` the whole state of `from` (same kind), as undo and redo do: pictures by
// CopyFrom, the others by their class's Assign.
void AssignMaterialState(CMaterial& to, const CMaterial& from);
