// The watermark dialog: a picture (with its transparency), a text (face, size, styles,
// colour), or both, placed by dragging on a preview of the video's first frame; the picture is
// resized by its edges and corners. Positions are kept as fractions of the frame, so the
// runner draws the marks at the same place at any output size.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "library/jobs/EditJobDlg.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/ui/controls/ColorButton.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/shell/ThumbnailLoader.h"
#include "skin/controls/CPJEdit.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class CDlgAddWaterMark : public CEditJobDlg {
 public:
  static constexpr int IDC_PICTURE_PATH = 1001;
  static constexpr int IDC_TEXT = 1002;
  static constexpr int IDC_TRANSPARENCY = 1003;
  static constexpr int IDC_QUALITY = 1004;
  static constexpr int IDC_FACE = 1005;
  static constexpr int IDC_SIZE = 1006;
  static constexpr int IDC_COLOR = 1008;
  static constexpr int IDC_TABS = 1009;
  static constexpr RECT kPreview{330, 40, 740, 390};
  // The smallest picture mark: a grip never shrinks it further nor turns it inside out.
  static constexpr int kMinMark = 8;
  enum TabCode : UINT { kPictureTab = 7, kTextTab = 8 };
  enum Code : UINT { kShow = 11, kHide = 12, kBrowse = 13, kBold = 14, kItalic = 15, kUnderline = 16 };
  enum Grip : int { kNone = 0, kMove = 1, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kLeft, kRight, kTop, kBottom };

  CDlgAddWaterMark(CWnd* parent, const std::string& source);

  BOOL OnInitDialog() override;
  // What browse does with a chosen picture; false when it could not be loaded.
  bool UsePicture(const std::string& path);
  void SetText(const std::string& text);
  void SetTransparency(int value);
  void ShowTab(bool picture);
  void SetMarksOn(bool on);
  // The grip under a point of the picture mark (kNone outside it).
  int HitTestGrip(CPoint point) const;
  // The cursor over a point of the preview: a hand over what can be dragged, a sizing arrow
  // over each grip.
  HCURSOR CursorFor(CPoint point) const;
  // A drag from `from` to `to` with the grip (or the text, for kNone with `text`).
  void Drag(int grip, bool text, CPoint from, CPoint to);
  // The fields the runner gets.
  EditJobWatermark BuildWatermark() const;

  const CRect& PictureRect() const { return m_pictureRect; }
  const CRect& MarkRect() const { return m_markRect; }
  const CRect& TextRect() const { return m_textRect; }
  float MarkCenterX() const { return m_centerX; }
  float MarkCenterY() const { return m_centerY; }
  float TextX() const { return m_textX; }
  float TextY() const { return m_textY; }
  bool IsPictureTab() const { return m_pictureTab; }
  LOGFONTW& Font() { return m_font; }
  COLORREF& TextColor() { return m_color; }

 protected:
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DrawForm(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void FitPicture();
  void UpdateCenter();
  void MeasureText(CDC* dc);
  void SetAnchorVisible(UINT code, bool visible);
  void SetAnchorPushed(UINT code, bool pushed);

  const ProbedVideo m_video;
  ThumbnailPixels m_sourcePicture;
  CRect m_pictureRect;
  double m_scale = 1.0;
  bool m_pictureOn = true;
  bool m_textOn = true;
  bool m_pictureTab = true;
  std::string m_picturePath;
  ThumbnailPixels m_mark;
  CRect m_markRect;
  float m_centerX = 0, m_centerY = 0;
  int m_transparency = 0;
  std::string m_text;
  LOGFONTW m_font{};
  COLORREF m_color = RGB(255, 0, 0);
  float m_textX = 0.5f, m_textY = 1.0f;
  CRect m_textRect;
  int m_grip = kNone;
  bool m_textDrag = false;
  CPoint m_last;

  ZBToolBar m_tabs;
  CPJEdit m_path;
  CPJEdit m_textBox;
  CComboBox m_faces;
  CComboBox m_sizes;
  CMFCColorButton m_colorButton;
  std::unique_ptr<ZBProgressBar> m_transparencySlider;
};
