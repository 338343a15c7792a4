// The subtitle dialog: the teacher types a subtitle, picks its face, size, style and colour,
// and drags it to its place on the video's picture at the subtitle's time. The place is kept
// as the bottom centre of the text in fractions of the picture, so it holds at any output
// size. OK refuses an empty text, more than 10 lines and a line longer than 50 characters,
// and keeps the dialog open with what was typed. Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/ColorButton.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class CFont;
class ZBImage;
class ZBToolBar;

class CDlgZiMu : public ZBDialogFrame {
 public:
  // The registered window template (the generate dialog holds another number's).
  static constexpr UINT IDD = 3322;
  static constexpr int IDC_TEXT = 1002;
  static constexpr int IDC_FONT = 1005;
  static constexpr int IDC_SIZE = 1006;
  static constexpr int IDC_COLOR = 1008;
  static constexpr int IDC_SOURCE = 1010;
  static constexpr int IDC_STYLE = 1012;
  // Anyone may post it to have the typed text taken at once instead of at the next tick.
  static constexpr UINT WM_ZIMU_REFRESH = 3025;
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshMs = 100;
  static constexpr int kMaxLines = 10;
  static constexpr int kMaxLineChars = 50;
  // Where the picture is shown, before any top offset of the skin's caption.
  static constexpr RECT kPreview{330, 60, 740, 450};

  explicit CDlgZiMu(CWnd* parent);
  ~CDlgZiMu() override;

  // The picture to show: `sourceMs` into the first of `sources` (a picture file or a video).
  void SetFrameSource(int sourceMs, int width, int height, const std::vector<std::string>& sources);
  // The values of a subtitle being changed.
  void SetSubtitle(const std::string& text, const LOGFONTW& font, COLORREF color, float x, float y);
  void GetResult(std::string& text, LOGFONTW& font, COLORREF& color, float& x, float& y, int& boxWidth,
                 int& boxHeight) const;
  bool IsAccepted() const { return m_accepted != 0; }

  // The refusal's text key for a subtitle whose edit counts `lineCount` lines; empty when it
  // is accepted. A line's carriage return counts as one of its characters.
  static std::string CheckSubtitle(const std::string& text, int lineCount);

  // Where refusals go; the skinned message box unless a test replaces it.
  std::function<void(const std::string& key)> m_showMessage;

  // The picture's place and the text's last measured box (client coordinates), and the
  // picture's preview scale.
  const CRect& GetFrame() const { return m_frame; }
  const CRect& GetTextBox() const { return m_textBox; }
  double GetScale() const { return m_scale; }
  bool HasPicture() const { return m_picture != nullptr; }
  const LOGFONTW& GetFont() const { return m_font; }
  COLORREF GetColor() const { return m_textColor; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  void OnDestroy() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int CaptionOffset();
  void LoadPicture();
  void ShowSourcePicture(const std::string& name);
  void RefreshText();
  // Measures the text in its font at the preview's scale into the text box; false without
  // a text. The font is made into `font`, which the caller keeps while drawing.
  bool LayoutText(CDC* dc, CFont& font);
  void DrawSubtitle(CDC* dc);
  void FillFontBox();
  void FillSizeBox();
  void OnStyleItem(int item);
  void SetFace(const std::string& face);

  BYTE m_accepted = 0;
  CRect m_frame;
  CRect m_textBox;
  CEdit m_edit;
  CComboBox m_fontBox;
  CComboBox m_sizeBox;
  CComboBox m_sourceBox;
  HCURSOR m_cursor = nullptr;
  int m_dragging = 0;
  int m_lastX = 0;
  int m_lastY = 0;
  CMFCColorButton m_colorButton;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
  std::unique_ptr<ZBToolBar> m_styleBar;
  std::string m_text;
  LOGFONTW m_font{};
  COLORREF m_textColor = RGB(255, 0, 0);
  float m_x = 0.5f;
  float m_y = 1.0f;
  int m_boxWidth = 0;
  int m_boxHeight = 0;
  int m_sourceTime = -1;
  int m_frameWidth = 0;
  int m_frameHeight = 0;
  std::vector<std::string> m_sources;
  std::unique_ptr<ZBImage> m_picture;
  double m_scale = 1.0;
};
