// A stand-in for the main window and the recording subsystem as the core sees them.
#pragma once

#include <gmock/gmock.h>

#include "core/AppServices.h"

namespace testing_support {

// Tests use it bare or inside NiceMock, which silences warnings about calls without an
// expectation. Unless a test sets an action, the bool methods return false and GetSkinText an
// empty string, so code that asks HasMainWindow sees no window until told otherwise.
class MockAppServices : public AppServices {
 public:
  MOCK_METHOD(bool, HasMainWindow, (), (override));
  MOCK_METHOD(bool, IsPortraitKeyEnabled, (), (override));
  MOCK_METHOD(void, TogglePortraitWindow, (), (override));
  MOCK_METHOD(void, QuitApplication, (), (override));
  MOCK_METHOD(void, SetWarning, (int id, const std::string& text), (override));
  MOCK_METHOD(void, PostCpuUsage, (int load), (override));
  MOCK_METHOD(std::string, GetSkinText, (const std::string& key), (override));
  MOCK_METHOD(bool, IsRecordingOrPaused, (), (override));
  MOCK_METHOD(void, OnRecorderTimingEvent, (int event), (override));
  MOCK_METHOD(void, PostStatusWindowChange, (StatusWindowChange change), (override));
  MOCK_METHOD(void, RecordDebugLog, (const std::string& text), (override));
};

}  // namespace testing_support
