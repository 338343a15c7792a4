// A main frame over the stand-in application object, drawn with one of the skin documents,
// for the tests of the frame and of the windows it holds. Closing the frame ends the process,
// so the fixture destroys it instead. Thread: the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "core/db/SqliteDb.h"
#include "core/db/ConfigKeys.h"
#include "mainwnd/MainFrame.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/mainwnd/StandInHost.h"

namespace testing_support {

class MainFrameFixture : public testing::Test {
 protected:
  void SetUp() override {
    platform::ui::testing::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
    Open(129, 1024, 680);
  }

  // document: 129 Chinese, 330 English.
  void Open(int document, int width, int height) {
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), document));
    m_host.m_loader = &*m_loader;
    m_frameStorage.emplace(&*m_loader, "main");
    ASSERT_TRUE(Frame().IsLoaded());
    ASSERT_TRUE(Frame().LoadFrame(IDR_MAINFRAME));
    m_host.Attach(&Pane().m_centerWnd, &Bar().m_videoParaTip, &Frame());
    Frame().MoveWindow(0, 0, width, height);
    Frame().ShowWindow(SW_SHOW);
    platform::ui::testing::ProcessMessages();
  }

  void Close() {
    if (m_frameStorage && Frame().m_hWnd) Frame().DestroyWindow();
    m_frameStorage.reset();
    m_host.Attach(nullptr, nullptr, nullptr);
    platform::ui::testing::ProcessMessages();
  }

  void TearDown() override {
    Close();
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u);
  }

  CMainFrame& Frame() { return *m_frameStorage; }
  CBottomWnd& Bar() { return Frame().GetBottomWnd(); }
  CCenterPane& Pane() { return Frame().GetCenterPane(); }

  // The centre pane covers the frame's client area, and the bottom bar lies along its foot.
  void ExpectThePaneFillsTheFrameWithTheBarAtItsFoot() {
    CRect client, pane, bar;
    Frame().GetClientRect(&client);
    Pane().GetWindowRect(&pane);
    Frame().ScreenToClient(&pane);
    EXPECT_EQ(pane, client);
    Bar().GetWindowRect(&bar);
    Frame().ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(0, client.bottom - CBottomWnd::kHeight, client.right, client.bottom));
  }

  StandInHost m_host;
  std::optional<ZBSkinLoader> m_loader;
  std::optional<CMainFrame> m_frameStorage;  // made once the skin is loaded
};

}  // namespace testing_support
