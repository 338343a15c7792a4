// The about box of the settings menu: a welcome line with the program's version, a notice
// line, the maker's web address as a link (the skin's anchor "net") and the customer-service
// line, all texts from the skin. The link opens the address in the desktop's browser.
//
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "skin/frame/ZBDialogFrame.h"

class CDlgAbout : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 327;
  // Where the lines are drawn (window coordinates); each ends with an ellipsis at its right.
  static constexpr RECT kWelcomeRect{20, 60, 800, 84};
  static constexpr RECT kNoticeRect{20, 104, 800, 128};
  static constexpr RECT kTelephoneRect{20, 192, 800, 216};
  static constexpr POINT kWebLabelOrigin{20, 148};
  static constexpr int kWebLabelBottom = 172;

  // Skinned with "dlg_about" from the host's skin when one is loaded; no parent window.
  CDlgAbout();
  ~CDlgAbout() override;

  BOOL OnInitDialog() override;
  // The dialog's frame lines and its four lines of text over the skin's background colour.
  BOOL DrawBackground(CDC* dc, const RECT* rect) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

  // The address of the "net" anchor when it is an http or https address; empty otherwise.
  std::string GetWebAddress() const;
  // Opens the web address (tests replace it); the default hands it to the desktop.
  std::function<void(const std::string& address)> m_openAddress;

  std::string m_welcome;
  std::string m_notice;
  std::string m_webLabel;
  std::string m_telephone;
  RECT m_unused{};

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnWebLink();
};
