// The view of the picture editor: an owner-drawn label that draws one picture through a back
// buffer, pans it with the left button, cuts it with a rubber band, zooms with the wheel, and
// keeps every step for Ctrl+Z and Ctrl+Y.
//
// Modes: 10 idle, 11 panning, 20 crop armed, 21 cropping. A release always returns to 10, so
// each cut needs the crop tool again.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "library/pictures/Picture.h"
#include "platform/ui/controls/Static.h"

class ZBImage;
namespace Gdiplus {
class Bitmap;
}  // namespace Gdiplus

// Posted to the view by the worker that made a picture's colour-adjusted copy; no parameters.
inline constexpr UINT WM_PICTURE_ADJUSTED = 0x27C6;

class CPictureCtrl : public CStatic {
 public:
  static constexpr int kModeIdle = 10;
  static constexpr int kModePanning = 11;
  static constexpr int kModeCropArmed = 20;
  static constexpr int kModeCropping = 21;
  static constexpr std::size_t kHistoryLimit = 9999;

  CPictureCtrl();
  ~CPictureCtrl() override;

  // Always owner-drawn and told of clicks, whatever style the caller gives.
  BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF) override;

  // 0 loaded, -1 when the file cannot be decoded (the view stays empty and every tool does
  // nothing).
  int LoadFile(const std::filesystem::path& path);
  void GetImageSize(int* width, int* height) const;
  int Rotate(int degrees);
  void Zoom(float factor);
  void OneToOne();
  void SetBrightness(int value);
  void SetContrast(int value);
  void SetSaturation(int value);
  void Refresh();
  void PushHistory();
  void RestoreHistory();
  void UpdateCursor();
  // Arms the crop tool.
  void ArmCrop();
  // The colour sliders are about to show: the view readies its own copy of the picture that
  // their moves adjust.
  void PrepareAdjusting();

  CPicture* Current() const { return m_current.Get(); }
  int Mode() const { return m_mode; }
  const std::vector<CRefPtr<CPicture>>& History() const { return m_history; }
  int HistoryIndex() const { return m_historyIndex; }

  BOOL PreTranslateMessage(MSG* msg) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

 private:
  void Repaint();
  void Render();
  void PlaceInWindow();
  CPoint FromClient(CPoint point) const;

  int m_hasContent = 1;
  int m_dirty = 1;
  std::mutex m_renderLock;
  std::unique_ptr<Gdiplus::Bitmap> m_back;  // the back buffer, of the client's size, premultiplied
  CPoint m_press;
  CPoint m_currentPoint;
  int m_mode = kModeIdle;
  CRect m_client;
  std::unique_ptr<ZBImage> m_image;
  CRefPtr<CPicture> m_current;
  std::vector<CRefPtr<CPicture>> m_history;
  int m_historyIndex = -1;
};
