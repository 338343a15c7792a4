// The advanced editor's material lists: the bin of imported videos, pictures and audio files
// (grouped under three heading rows, each file a card with its thumbnail, name and length),
// its twin the template list, the transition list and the photo-frame list of the right-hand
// panel. The bin makes its thumbnails on a worker of its own; a file becomes draggable onto
// the timeline once its thumbnail told its size and length.
// Thread: the UI thread; the thumbnail worker touches no item and posts its records.
#pragma once

#include <json/value.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/threads/CircleThread.h"
#include "library/LibraryRecords.h"
#include "library/PostedRecords.h"
#include "skin/list/CPJListCtrl.h"

struct _ZB_IMAGEEX;

// One entry of the bin; owned by its list item.
struct MATERIAL_FILE_INFO {
  enum Type : int { kVideo = 2, kPicture = 3, kAudio = 4, kDocument = 13 };
  int bTitle = 0;
  int FileType = kVideo;
  std::string FilePath;
  std::string FileName;
  int VideoTimeMs = -1;
  int Width = 0;
  int Height = 0;
  uint32_t CreateTick = 0;
};

class CListCtrlMaterial : public CPJListCtrl {
 public:
  static constexpr UINT kId = 10003;
  static constexpr int kCellWidth = 110;
  static constexpr int kCellHeight = 100;
  enum Command : UINT { kCmdOpen = 12001, kCmdRemove = 12002, kCmdLocate = 12003 };

  CListCtrlMaterial();
  ~CListCtrlMaterial() override;

  BOOL Create(CWnd* parent);
  // Why AddFile took no item, in the order it checks.
  enum class Refusal { None, Unreadable, UnknownType, TooSmall, Listed };
  // The index of the new item; -1 for a file that cannot be read, a file of no known kind, a
  // video of 65536 bytes or less, or a path already listed, with the reason in `refusal`.
  int AddFile(const std::string& path, Refusal* refusal = nullptr);
  // The skin key of a refusal's reason ("str_import_listed" ...); empty for None.
  static const char* RefusalKey(Refusal refusal);
  // The entry of the path (compared exactly, as the file system does); null when none.
  MATERIAL_FILE_INFO* FindItemByPath(const std::string& path) const;
  int SaveToJson(Json::Value& node) const;
  BOOL LoadFromJson(const Json::Value& node);
  // Deletes every file item; the headings stay.
  void ClearFiles();
  const MATERIAL_FILE_INFO* EntryAt(int index) const;
  size_t PendingThumbnails() const;

  void OnOpen();
  void OnRemove();
  void OnLocate();

  // ---- CPJListCtrl hooks ----
  int OnLButtonDblClkHook(UINT flags, int x, int y) override;
  void OnRButtonUpHook(UINT flags, int x, int y) override;
  void OnMouseMoveHook(UINT flags, int x, int y) override;
  void GetDragFiles(std::list<std::string>* files, int* totalCharacters) override;
  BOOL DrawIconBackground(CDC* dc) override;
  BOOL DrawIconItems(CDC* dc) override;
  BOOL DrawIconItem(CDC* dc, int index) override;
  BOOL DrawIconItemFrame(CDC* dc, int index) override;
  void UpdateIconLayout() override;
  int CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int column, BOOL ascending) override;
  void OnDestroyHook() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Takes the record over; -1 (and frees it) when no item has its path.
  virtual int OnThumbnailReady(std::unique_ptr<THUMBNAIL_INFO> info);

 protected:
  BOOL CreateAs(CWnd* parent, UINT id);
  void AddGroupRows();
  int InsertMaterialItem(std::unique_ptr<MATERIAL_FILE_INFO> entry);
  THUMBNAIL_INFO* CellThumbnail(int index) const;
  int ItemAtPoint(int x, int y);
  // A laid-out cell: noted for the selection cache, drawn when it meets the list rectangle.
  BOOL NoteAndDraw(CDC* dc, int index);
  // The frame rule of the transition and template lists: selected, else hovered or focused.
  BOOL DrawPlainFrame(CDC* dc, int index, bool frameEntryless);

  CFont* m_headingFont = nullptr;
  int m_hoverItem = -1;

 private:
  static void ThumbEntry(void* self, DWORD argument);
  void LoadThumbnails(DWORD key);

  mutable std::mutex m_queueLock;
  std::deque<std::string> m_queue;  // guarded by m_queueLock
  std::unique_ptr<CPJCircleThread> m_worker;
  PostedRecords<THUMBNAIL_INFO> m_postedThumbnails;  // posted by the worker, not yet taken
  uint32_t m_lastTick = 0;
};

// The template tab: the bin's twin, which nothing fills; it shows the three headings.
class CListCtrlMaterialTemplate : public CListCtrlMaterial {
 public:
  static constexpr UINT kId = 10004;
  BOOL Create(CWnd* parent);
  void OnRButtonUpHook(UINT flags, int x, int y) override;
  BOOL DrawIconItemFrame(CDC* dc, int index) override;
};

// One transition of the effect list; owned by its list item.
struct EFFECT_ITEM_INFO {
  int Id = 0;  // 1 mosaic, 2 fade
  std::string ClipPath;
  std::string Text;
  _ZB_IMAGEEX* Image = nullptr;  // the skin's, not owned
};

// Sent to the parent when an effect is double-clicked: lParam the clip's path (const char*),
// which the parent plays in the editor's preview.
inline constexpr UINT WM_EFFECT_PREVIEW = 0x27C0;

class CListCtrlSpecialEffect : public CListCtrlMaterial {
 public:
  static constexpr UINT kId = 10005;
  BOOL Create(CWnd* parent);
  // The entry whose clip path equals the path exactly; null when none.
  EFFECT_ITEM_INFO* FindItemByPath(const std::string& path) const;
  const EFFECT_ITEM_INFO* EffectAt(int index) const;

  int OnLButtonDblClkHook(UINT flags, int x, int y) override;
  void OnRButtonUpHook(UINT, int, int) override {}
  void GetDragFiles(std::list<std::string>* files, int* totalCharacters) override;
  BOOL DrawIconItems(CDC* dc) override;
  BOOL DrawIconItem(CDC* dc, int index) override;
  BOOL DrawIconItemFrame(CDC* dc, int index) override;
  void UpdateIconLayout() override;
  int CompareItems(const PJLISTCTRL_DATA_ITEM&, const PJLISTCTRL_DATA_ITEM&, int, BOOL) override { return 0; }

 private:
  void AddEffects();
};

// The photo-frame chooser: "none", then one entry per frame set. The sets belong to the
// caller; focusing an entry chooses its set by number (-1 for none).
class CListCtrlRahmen : public CPJListCtrl {
 public:
  static constexpr UINT kId = 10005;
  struct Frame {
    std::string name;
    _ZB_IMAGEEX* picture = nullptr;  // the set's "All" picture, not owned
  };

  BOOL Create(CWnd* parent);
  // Fills the list once; later calls keep it as it is.
  int FillFrames(const std::vector<Frame>& frames);
  void SetChooser(std::function<void(int frame)> chooser) { m_chooser = std::move(chooser); }

  void OnFocusItemChanged() override;
  BOOL DrawIconItem(CDC* dc, int index) override;
  BOOL DrawIconItemFrame(CDC* dc, int index) override;

 private:
  std::vector<Frame> m_frames;
  bool m_filled = false;
  std::function<void(int)> m_chooser;
};
