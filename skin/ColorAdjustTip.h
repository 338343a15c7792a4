// The small dark pop-up with brightness, saturation and contrast sliders that opens above a
// tool-bar button (the document camera, the portrait camera, the picture editor). Values run
// 0..200 with 100 neutral; every change reaches the owner as WM_COLOR_ADJUST with the value
// less 100, and the owner applies it. Bound to an effect preset (a ConfigEffcient row) it
// reads its values from that row and writes every change back. A click on a name restores
// the preset's default. Hides on the auto-hide timer once the mouse and the focus have left
// it or its owner was hidden. Thread: the UI thread.
#pragma once

#include "platform/ui/window/FrameWnd.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class CFont;
class ZBSkinLoader;

inline constexpr UINT WM_COLOR_ADJUST = 0x2802;

class CColorAdjustTip : public CFrameWnd {
 public:
  static constexpr UINT_PTR kAutoHideTimer = 101;
  static constexpr UINT kAutoHideMs = 200;
  static constexpr int kBrightnessId = 10001;
  static constexpr int kSaturationId = 10002;
  static constexpr int kContrastId = 10003;
  static constexpr int kResetBarId = 10004;
  static constexpr int kWidth = 330;
  static constexpr int kHeight = 122;
  // Notify codes of the reset bar's three names.
  enum ResetCode : UINT { kResetBrightness = 7, kResetSaturation = 8, kResetContrast = 9 };

  struct Values {
    int brightness = 100;
    int saturation = 100;
    int contrast = 100;
    friend bool operator==(const Values&, const Values&) = default;
  };
  // What a reset restores for a preset; neutral for -1 and unknown presets.
  static Values PresetDefault(int effectIndex);

  // The sliders and the reset bar take their looks from `skin`; without one, from the skin
  // given to UseSkin before the first ShowAt.
  explicit CColorAdjustTip(ZBSkinLoader* skin = nullptr);
  ~CColorAdjustTip() override;

  void UseSkin(ZBSkinLoader* skin);

  // Makes the window on first use (the first owner stays the owner for good), reloads the
  // bound preset, and shows the pop-up centred on x with its bottom edge at y, with the
  // focus. FALSE when the window cannot be made; the next call tries again.
  BOOL ShowAt(int x, int y, CWnd* owner);
  // Binds the pop-up to a preset row (-1: none) and loads its values; -1 keeps the values.
  void SetEffectIndex(int index);
  int GetEffectIndex() const { return m_nEffectIndex; }

  // These show the value on the slider, report it to the owner and repaint; callers set the
  // member first.
  void SetBrightness(int value);
  void SetSaturation(int value);
  void SetContrast(int value);

  int m_nBrightness = 100;
  int m_nSaturation = 100;
  int m_nContrast = 100;

  ZBProgressBar& Slider(int id);
  ZBToolBar& ResetBar() { return m_resetBar; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  // The pop-up is smaller than a framed window may be; it has no frame to size it by.
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnTimer(UINT_PTR id) override;
  // Clicks on the pop-up's own background do nothing.
  void OnLButtonDown(UINT, CPoint) override {}
  void OnRButtonDown(UINT, CPoint) override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BOOL DrawTip(CDC* dc);

 private:
  void LoadPreset();
  void ShowOn(int id, int value);
  // Takes a new value of one slider: member, preset row, slider and owner.
  void Change(int id, int value);

  ZBSkinLoader* m_pSkin = nullptr;
  int m_nEffectIndex = -1;
  CWnd* m_pOwner = nullptr;
  ZBProgressBar m_brightness;
  ZBProgressBar m_saturation;
  ZBProgressBar m_contrast;
  ZBToolBar m_resetBar;
  CFont* m_pNormalFont = nullptr;
  CFont* m_pBoldFont = nullptr;
};
