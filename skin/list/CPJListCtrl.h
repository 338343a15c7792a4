// The program's one list control: a plain child window that keeps its own columns, items
// and cells and paints them double-buffered, in a report view (rows under a header) or an
// icon view (a grid of equal cells), with click, Shift/Ctrl and rubber-band selection, column
// resizing, sorting by a header click, keyboard navigation, Ctrl+C of a cell, scrolling, and
// files dragged out and dropped in. Every list of the program derives from it and changes it
// through the virtual hooks below; subclasses read the item array, selection cache, list
// rectangle and colours directly.
// Thread: the UI thread.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/OleDragDrop.h"
#include "skin/list/PJListTypes.h"

class CPJListCtrl;

// Drops on a list go to the list's own hooks.
class CPJListCtrlOleDropTarget : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
};

class CPJListCtrl : public CWnd {
 public:
  enum ViewMode { kReportView = 0, kIconView = 1 };
  enum CaptureMode { kCaptureNone = 0, kCaptureResize = 1, kCaptureRubberBand = 2, kCaptureDrag = 3 };

  CPJListCtrl();
  ~CPJListCtrl() override;

  // The face of the list fonts: the skin's "font_default" text, set by the program at start.
  static void SetDefaultFontFace(const std::string& face);

  BOOL Create(CWnd* parent, const RECT& rect, UINT id, BOOL registerDropTarget, BOOL pressSelect, int viewMode,
              int unused = 0);

  // ---- columns ----
  int InsertColumn(int index, const std::string& title, int width, int minWidth, UINT textFormat = 0x48034);
  BOOL ResizeColumn(int column, int x);

  // ---- items ----
  int InsertItem(int index, const std::string& text, int height = 0);
  int AppendItem(const PJLISTCTRL_DATA_ITEM& item);
  int InsertItemSorted(PJLISTCTRL_DATA_ITEM* item);
  int MoveItem(int from, int to);
  BOOL DeleteItem(int index, BOOL resetSelection);
  void DeleteSelectedItems();
  BOOL DeleteAllItems();
  BOOL SetItemData(int index, ULONG_PTR data, PJLIST_FREE_ROUTINE freeRoutine);

  // ---- cells ----
  // A bad item or column index is logged and gives an empty cell.
  PJLISTCTRL_DATA_SUBITEM GetSubItem(int item, int column) const;
  std::string GetItemText(int item, int column) const;
  BOOL SetItemText(int item, int column, const std::string& text);
  BOOL SetCellData(int item, int unused, ULONG_PTR value, PJLIST_FREE_ROUTINE freeRoutine);

  // ---- states and selection ----
  BOOL SetItemState(int index, UINT state);
  BOOL SetItemStateBits(int index, UINT bits);
  BOOL ClearItemStates(UINT bits, int exceptIndex);
  void SelectItem(int index);
  void ResetSelection();
  void RefreshSelectionCache();

  // ---- view and layout ----
  void SetViewMode(int mode);
  void UpdateReportLayout();
  void EnsureItemVisible(int index);
  void EnsureColumnVisible(int column);
  void EnsureCellVisible(int item, int column);
  BOOL IsItemVisible(int index) const;

  // ---- hit tests and sorting ----
  BOOL HitTest(int x, int y, int* item, int* column);
  BOOL HitTestReport(int* item, int* column, int x, int y);
  BOOL HitTestIcon(int* item, int* column, int x, int y);
  // The same as HitTest, but an icon-view hit never selects the cell: for tool tips, which
  // ask on every move of a pointer that only passes over the list.
  BOOL HitTestQuiet(int x, int y, int* item, int* column);
  BOOL SetCaptureMode(int mode);
  int FindSortedPosition(const PJLISTCTRL_DATA_ITEM* item);
  void QuickSortItems(int first, int last, int column, BOOL ascending);

  // ---- the virtual operations, in slot order ----
  virtual BOOL GetToolTipText(NMHDR* header, LRESULT* result);
  virtual BOOL PreTranslateKey(MSG* msg);
  virtual void SetSortColumn(int column, BOOL ascending);
  virtual std::string GetCellText(int item, int column, CPoint point);
  virtual BOOL OnEraseBkgndHook(CDC* dc);
  virtual void OnDestroyHook();
  virtual void OnFilesDropped(DROPFILES* files, int x, int y);
  virtual void OnLButtonDownHook(UINT flags, int x, int y);
  virtual void OnLButtonUpHook(UINT flags, int x, int y);
  virtual int OnLButtonDblClkHook(UINT flags, int x, int y);
  virtual void OnRButtonDownHook(UINT flags, int x, int y);
  virtual void OnRButtonUpHook(UINT flags, int x, int y);
  virtual void OnMouseMoveHook(UINT flags, int x, int y);
  virtual BOOL UpdateRubberBand(UINT flags, int x, int y);
  virtual BOOL RubberBandSelectReport(UINT flags, int x, int y);
  virtual BOOL RubberBandSelectIcon(UINT flags, int x, int y);
  virtual BOOL BeginDrag(UINT flags, int x, int y);
  virtual void GetDragFiles(std::list<std::string>* files, int* totalCharacters);
  virtual void SortByColumn(int column);
  virtual void Resort();
  virtual void OnHScrollHook(UINT code, UINT position, CWnd* scrollBar);
  virtual void OnVScrollHook(UINT code, UINT position, CWnd* scrollBar);
  virtual void OnKeyDownHook(UINT key, UINT repeatCount, UINT flags);
  virtual BOOL OnMouseWheelHook(UINT flags, short delta, CPoint point);
  virtual void NotifySelectionChanged();
  virtual void OnFocusItemChanged();
  virtual BOOL DrawReport(CDC* dc);
  virtual BOOL DrawHeader(CDC* dc);
  virtual BOOL DrawReportItems(CDC* dc);
  virtual BOOL DrawEmpty(CDC* dc);
  virtual BOOL DrawReportItem(CDC* dc, int index, int top, int bottom);
  virtual BOOL DrawItemBackground(CDC* dc, int index, const RECT& rect);
  virtual BOOL DrawCell(CDC* dc, int item, int column, const RECT& rect, const std::string& text, ULONG_PTR itemData);
  virtual BOOL DrawHeaderColumn(CDC* dc, int column, const RECT& rect, const PJLISTCTRL_DATA_COL& record);
  virtual BOOL DrawSortArrow(CDC* dc, int column, const RECT& rect);
  virtual BOOL DrawReportBackground(CDC* dc);
  virtual BOOL DrawRubberBand(CDC* dc);
  virtual BOOL DrawIconView(CDC* dc);
  virtual BOOL DrawIconBackground(CDC* dc);
  virtual BOOL DrawIconItems(CDC* dc);
  virtual BOOL DrawIconItem(CDC* dc, int index);
  virtual BOOL DrawIconItemFrame(CDC* dc, int index);
  virtual int GetItemHeight(int index);
  virtual void DrawCornerFrame(CDC* dc, const RECT& rect, COLORREF color, int unused, int penWidth, int cornerGap);
  virtual int GetBestColumnWidth(int column);
  virtual void UpdateBestColumnWidth(int column, int width);
  virtual void OnFirstPaint();
  virtual void OnBeforeScroll();
  virtual void UpdateIconLayout();
  virtual int CompareItems(const PJLISTCTRL_DATA_ITEM& a, const PJLISTCTRL_DATA_ITEM& b, int column, BOOL ascending);
  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual int OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList, CPoint point);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);
  virtual void OnDragLeave(CWnd* window);
  virtual BOOL OnCtrlKey(MSG* msg);
  virtual BOOL OnCut();
  virtual BOOL OnCopy();
  virtual BOOL OnPaste();
  virtual BOOL OnSelectAll();

  // ---- the window's own messages ----
  BOOL PreTranslateMessage(MSG* msg) override;
  // The cell under the point as a tool: id item * 100 + column + 1; -1 for none.
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The scroll positions and ranges the list lays itself out by.
  struct ScrollState {
    int max = 0;   // range 0 .. max
    int page = 0;
    int pos = 0;
  };
  const ScrollState& HScroll() const { return m_hScroll; }
  const ScrollState& VScroll() const { return m_vScroll; }

  // ---- state subclasses read and change ----
  int m_toolTipsOn = 1;
  // The last tip text, twice (the narrow and the wide answer), both UTF-8 here.
  char m_tipText[1024] = {};
  char m_tipTextWide[1024] = {};
  int m_columnCounter = 0;
  int m_headerHeight = 32;
  int m_rowHeight = 50;
  int m_fullHeightDividers = 1;
  int m_gridLines = 1;
  int m_gridBelowLastRow = 1;
  int m_pressSelect = 0;
  std::vector<PJLISTCTRL_DATA_COL> m_columns;
  std::vector<PJLISTCTRL_DATA_ITEM> m_items;
  COLORREF m_bkColor = RGB(255, 255, 255);
  COLORREF m_headerBkColor = RGB(255, 255, 255);
  COLORREF m_borderColor = RGB(255, 255, 255);
  COLORREF m_selectFillColor = RGB(255, 245, 221);
  COLORREF m_itemFrameColor = RGB(255, 207, 83);
  COLORREF m_hotFillColor = RGB(255, 252, 241);
  COLORREF m_bandFillColor = RGB(100, 180, 200);
  COLORREF m_bandFrameColor = RGB(51, 153, 255);
  int m_captureMode = kCaptureNone;
  int m_pendingCaptureMode = kCaptureNone;
  CPoint m_pressPoint;
  BOOL m_ctrlAtPress = FALSE;
  BOOL m_shiftAtPress = FALSE;
  CFont* m_font = nullptr;      // from the font cache
  CFont* m_boldFont = nullptr;  // from the font cache
  int m_hitItem = -2;
  int m_hitColumn = -1;
  int m_clickedItem = -1;
  int m_clickedColumn = -1;
  BOOL m_leftButtonDown = FALSE;
  int m_firstVisibleItem = -1;
  int m_lastVisibleItem = -1;
  int m_focusedItem = -1;
  std::vector<UINT> m_selection;  // ascending item indices
  BOOL m_selectionDirty = FALSE;
  BOOL m_deferredNotify = FALSE;
  CRect m_rubberBand;
  CRect m_listRect;
  int m_layoutSuspended = 0;
  BOOL m_firstPaint = FALSE;
  BOOL m_multiSelect = TRUE;
  BOOL m_sortAscending = TRUE;
  int m_sortColumn = -1;
  int m_hotItem = -3;
  int m_hotColumn = -3;
  // An icon-view hit test marks the cell under the pointer selected; lists that select only
  // by clicks turn this off.
  BOOL m_selectOnIconHitTest = TRUE;
  int m_viewMode = kReportView;
  int m_iconWidth = 0;
  int m_iconHeight = 0;
  int m_iconSpacingX = 0;
  int m_iconSpacingY = 0;
  int m_iconsPerRow = 0;
  int m_iconRows = 0;

 protected:
  void RefreshLayout();
  // The extent of items 0..last: their heights and the gaps between them.
  int ItemsExtent(int last);
  int Gap() const { return m_gridLines ? 2 : 1; }
  int FirstFullyVisibleItem() const;
  int LastFullyVisibleItem() const;
  int PageUpTarget(int first);
  int PageDownTarget(int last);
  void FreeItemValues(PJLISTCTRL_DATA_ITEM& item);
  // Sorts every item, keeps the focused one in view and lays out again.
  void SortAll(int column, BOOL ascending);
  void Repaint() { Invalidate(FALSE); }
  // For lists that lay their cells out themselves: nothing to scroll sideways, and the
  // vertical range 0 .. max with the page.
  void SetIconScrollRange(int max, int page);

 private:
  // A memory DC over a bitmap of one size. Kept between paints: a fresh screen-sized bitmap
  // on every paint cost more than drawing the rows.
  struct PaintBuffer {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    CSize size;
    int saved = 0;  // the DC's state before this paint
    ~PaintBuffer() { dc.SelectObject(old); }
  };

  void Paint();
  // The buffer for this size, made again when the size changed, its DC in its state before
  // any paint; null when no bitmap could be made. EndBuffer gives the state back.
  CDC* BeginBuffer(std::unique_ptr<PaintBuffer>& buffer, CSize size);
  static void EndBuffer(PaintBuffer& buffer);
  // The one place that talks to the scroll bars; the window's own bars take these values
  // once the UI layer has them.
  void SetScrollBar(int bar, int max, int page);
  void SetScrollPosition(int bar, int pos);
  int ScrollPosition(int bar) const;

  CPJListCtrlOleDropTarget m_dropTarget;
  // Set while HitTestQuiet runs.
  BOOL m_quietHitTest = FALSE;
  std::unique_ptr<PaintBuffer> m_paintBuffer;  // the whole control
  std::unique_ptr<PaintBuffer> m_itemsBuffer;  // rows or cells, of which the list's part comes back
  ScrollState m_hScroll;
  ScrollState m_vScroll;
};
