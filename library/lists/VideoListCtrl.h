// The simple-edit page's grid of video cards: the videos of the recording and output folders,
// newest first, filtered by the search text and shown page by page on 30 reusable cards. The
// folders are walked on a worker and every record's attributes come in the same pass, so a
// search finds a video by its author before its card was ever shown; thumbnails are made on a
// second worker as cards are bound.
// Thread: the UI thread, except where a function says otherwise.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "library/VideoCardInfo.h"
#include "skin/controls/ZBToolBar.h"

// Sent to the simple-edit page: lParam the search text (const char*, valid during the call)
// or 0 for none.
inline constexpr UINT WM_VIDEO_SEARCH = 0x0826;
// Sent by a card to the simple-edit page: wParam a command 0..8, lParam the card's record.
inline constexpr UINT WM_VIDEO_CARD_COMMAND = 0x1788;
// Posted by the grid's workers to the grid.
inline constexpr UINT WM_VIDEOGRID_WALKED = 0x27C4;     // wParam walk generation
inline constexpr UINT WM_VIDEOGRID_THUMBNAIL = 0x27C5;  // no parameters: results wait in the grid

struct VideoScanEntry {
  std::string Path;
  std::string Name;
  std::string SizeText;
  std::string TimeText;
};

// The videos under one folder or under "first|rest" (the rest is one folder name), in walk
// order. Links to folders are not followed, so a link loop ends; names starting with "." are
// never listed (half-written job outputs are hidden that way). Stops early once `stop` is set.
// Thread: any.
std::vector<VideoScanEntry> ScanVideoFolders(const std::string& folderText, const std::atomic<bool>& stop);

// True when the name, author, subject or keyword holds one of the text's space-separated
// words (letter case ignored); an empty text matches every record.
bool MatchesCardKeyword(const VIDEO_CARD_INFO& record, const std::string& text);

// What a card or the page does to play a video: nothing for a path under 4 characters, a box
// for a missing file or when no program takes it.
void PlayVideoFile(const std::string& path);

class CVideoInfoWnd : public CWnd {
 public:
  // The context menu's commands, in menu order.
  enum Command : UINT {
    kCmdWatermark = 22001,
    kCmdHeadTail = 22002,
    kCmdMerge = 22008,
    kCmdConvert = 22003,
    kCmdUpload = 22004,
    kCmdAdvancedEdit = 22005,
    kCmdLocate = 22006,
    kCmdPlay = 12001,
    kCmdAttribute = 22009,
    kCmdDelete = 22007,
  };
  static constexpr UINT kToolBarId = 1001;
  static constexpr int kItemCheck = 7;    // "select_chek": shown while unselected
  static constexpr int kItemUncheck = 8;  // "select_notchek": shown while selected
  static constexpr int kItemInfo = 9;     // "icon": the attributes dialog

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);
  void Bind(VIDEO_CARD_INFO* record) { m_record = record; }
  VIDEO_CARD_INFO* GetRecord() const { return m_record; }
  // The selection box follows the record.
  void RefreshCheck();
  ZBToolBar& GetToolBar() { return m_toolBar; }
  // The context menu's command as the menu would send it.
  void RunCommand(UINT id);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void SetSelected(bool selected);
  void ShowAttributes();
  void Draw(CDC* dc, const CRect& client);

  VIDEO_CARD_INFO* m_record = nullptr;
  ZBToolBar m_toolBar;
};

class CVideoListCtrl : public CWnd {
 public:
  static constexpr UINT kControlId = 1002;
  static constexpr int kCardCount = 30;
  static constexpr UINT kFirstCardId = 1101;
  static constexpr int kCardWidth = 300;
  static constexpr int kCardHeight = 254;
  static constexpr int kStepX = 310;
  static constexpr int kStepY = 264;

  CVideoListCtrl();
  ~CVideoListCtrl() override;

  BOOL Create(CWnd* parent, const RECT& rect);
  // Forgets every record and walks one folder or "first|rest" on a worker; the grid fills
  // when the walk ends. Without a window only the text is kept.
  void LoadFolders(const std::string& folderText);
  // Keeps the text, filters every record by it and clears every selection.
  void ApplyFilter(const std::string& text);
  const std::string& GetFolderText() const { return m_folderText; }
  const std::string& GetSearchText() const { return m_searchText; }
  // The shown, selected records' paths in grid order. While a walk is under way: the paths
  // last handed to SelectPaths, which the walk's end will select.
  void GetSelectedPaths(std::vector<std::string>& out) const;
  VIDEO_CARD_INFO* GetFirstSelected() const;
  // Every shown record.
  void SelectAll(BOOL select);
  // The bound cards with one of these paths (exact comparison) become selected; during a
  // walk, when it ends.
  void SelectPaths(std::vector<std::string> paths);
  bool IsLoading() const { return m_loading; }

  size_t GetRecordCount() const { return m_records.size(); }
  const std::vector<VIDEO_CARD_INFO*>& GetShown() const { return m_shown; }
  int GetFirstIndex() const { return m_first; }
  int GetBoundCount() const { return m_bound; }
  int GetPerRow() const { return m_perRow; }
  int GetPerPage() const { return m_perPage; }
  CVideoInfoWnd& GetCard(int i) { return m_cards[i]; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnVScroll(UINT code, UINT pos, CWnd* scrollBar) override;

 private:
  struct Workers;

  void OnWalked(WPARAM generation);
  void OnThumbnails();
  void UpdateScrollInfo();
  void BindCards(int first);
  void LoadDetails(VIDEO_CARD_INFO& record);
  void ApplySelectPaths(const std::vector<std::string>& paths);
  void ClearRecords();

  std::vector<std::unique_ptr<VIDEO_CARD_INFO>> m_records;
  std::vector<VIDEO_CARD_INFO*> m_shown;
  CVideoInfoWnd m_cards[kCardCount];
  std::string m_folderText;
  std::string m_searchText;
  std::vector<std::string> m_pendingSelect;
  bool m_loading = false;
  int m_first = 0;
  int m_bound = 0;
  int m_perRow = 1;
  int m_perPage = 0;
  std::unique_ptr<Workers> m_workers;
};
