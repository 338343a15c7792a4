// What the tests of the bottom bar's parameter pop-ups share: an engine that stands in one
// state, and clicks on a tool bar's items. Thread: the UI thread.
#pragma once

#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordApp.h"
#include "skin/controls/ZBToolBar.h"

namespace testing_support {

class StandingEngine : public CRecordApp {
 public:
  explicit StandingEngine(State state, Kind kind = kKindFfmpeg) {
    m_state = state;
    m_kind = kind;
  }
};

// Clicks the item's middle; every other click lands a little apart, so two clicks in a row
// are no double click.
class ToolBarClicker {
 public:
  void Click(ZBToolBar& bar, int id) {
    namespace ui = platform::ui::testing;
    CRect r;
    bar.GetItemRect(id, &r);
    m_side = -m_side;
    ui::Click(ui::ScreenPoint(bar.m_hWnd, r.CenterPoint().x + 5 * m_side, r.CenterPoint().y));
    ui::ProcessMessages();
  }

 private:
  int m_side = 1;
};

}  // namespace testing_support
