// A stand-in for the application object behind the recording windows: the shipped skin of
// one language, with the boxes it would show and the stops it would make written down.
// Registers itself while it lives. Thread: the UI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/window/WinStyles.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace testing_support {

class RecordWindowsHost : public RecordWndHost {
 public:
  // 129: Chinese, 330: English, 0: no skin.
  explicit RecordWindowsHost(int document = 330) {
    if (document) m_loader.LoadFromResource(AfxGetInstanceHandle(), document);
    SetRecordWndHost(this);
  }
  ~RecordWindowsHost() override { SetRecordWndHost(nullptr); }

  ZBSkinLoader* GetSkinLoader() const override {
    return m_loader.IsLoaded() ? const_cast<ZBSkinLoader*>(&m_loader) : nullptr;
  }
  std::string GetSkinText(const std::string& key) override {
    return m_loader.IsLoaded() ? m_loader.GetString(key) : "<" + key + ">";
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  int ShowBox(UINT type, const std::string& text) override {
    boxes.emplace_back(type, text);
    return IDOK;
  }
  void StopRecordingAsOwner() override { ++ownerStops; }
  void AddWarning(int type, const std::string& text) override { warnings.emplace_back(type, text); }

  std::vector<std::string> errors;
  std::vector<std::pair<UINT, std::string>> boxes;
  int ownerStops = 0;
  std::vector<std::pair<int, std::string>> warnings;

 private:
  ZBSkinLoader m_loader;
};

}  // namespace testing_support
