// A skinned element without a window of its own, living inside a host window: it knows the
// host, its rectangle in the host's client coordinates, a control id and a text. The host
// passes it the host's mouse messages, which become four mouse hooks of the concrete element
// (button, panel, tool bar), and it asks the host to repaint it by posting
// WM_SKIN_INVALIDATE.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "skin/ZBSkinBase.h"

class ZBDirectUIBase : public ZBSkinBase {
 public:
  explicit ZBDirectUIBase(std::string className = {}) : ZBSkinBase(std::move(className)) {}
  ~ZBDirectUIBase() override;

  // Mouse messages become the hooks once a skin is loaded; TRUE means consumed. Repaint
  // requests are the host's to handle, never consumed here.
  BOOL HandleMessage(MSG* msg) override;
  // Posts the host a repaint of the area (null: the element's rectangle). Nothing once the
  // host window is gone. The area travels as 16-bit words, so it is clipped to 0..65535.
  void InvalidateSkin(const RECT* rect) override;

  // Points are in host client coordinates.
  virtual BOOL OnSkinMouseDown(const POINT* point);
  virtual BOOL OnSkinMouseUp(const POINT* point);
  virtual void OnSkinMouseMove(const POINT* point);
  virtual void OnSkinMouseLeave();
  // FALSE, changing nothing, for a null host; it does not check that the host is a window.
  virtual BOOL AttachHost(const char* text, const RECT* rect, HWND host, int controlId);
  // The skin at the element's rectangle with a draw state.
  virtual BOOL PaintSelf(CDC* dc, UINT state);

  const RECT& GetRect() const { return m_rect; }
  HWND GetHost() const { return m_host; }
  int GetControlId() const { return m_controlId; }
  const std::string& GetText() const { return m_text; }
  void SetText(std::string text) { m_text = std::move(text); }

 protected:
  RECT m_rect{};
  HWND m_host = nullptr;
  int m_controlId = 0;
  std::string m_text;
};
