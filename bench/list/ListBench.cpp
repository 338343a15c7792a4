// Speed of the program's list control with many rows: 10 000 rows of 6 text columns in a
// 1920 x 1080 report view, filled, sorted by a text column, sorted again the other way (the
// input is then already in order), and repainted whole; beside the toolkit's table view over
// a standard item model with the same rows (fill, sort, render into an image). Prints
// milliseconds, the ratios to the reference and the targets (sort at most 50 ms, repaint at
// most 16 ms, neither slower than the reference).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/shell/TextCompare.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/TableViewReference.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/list/CPJListCtrl.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRows = 10000;
constexpr int kRepaints = 20;
const std::vector<std::string> kHeaders = {"名称", "大小", "修改日期", "类型", "作者", "时长"};

// Rows as a teacher's lesson folder holds them, in no order, the same on every run.
std::vector<std::vector<std::string>> MakeRows() {
  const char* subjects[] = {"数学", "语文", "English", "物理", "化学", "Biology", "历史", "地理"};
  const char* kinds[] = {"视频", "课件", "图片", "音频", "微课"};
  const char* authors[] = {"王老师", "李老师", "张老师", "Ms. Chen", "Mr. Liu", "赵老师"};
  std::uint32_t seed = 20261214;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  std::vector<std::vector<std::string>> rows(kRows);
  char buffer[96];
  for (auto& row : rows) {
    std::snprintf(buffer, sizeof buffer, "%s 第%03u讲 lesson-%05u", subjects[next() % 8], next() % 400, next() % 100000);
    row.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%u.%u MB", next() % 900, next() % 10);
    row.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "2026-%02u-%02u %02u:%02u", 1 + next() % 12, 1 + next() % 28, next() % 24,
                  next() % 60);
    row.emplace_back(buffer);
    row.emplace_back(kinds[next() % 5]);
    row.emplace_back(authors[next() % 6]);
    std::snprintf(buffer, sizeof buffer, "00:%02u:%02u", next() % 60, next() % 60);
    row.emplace_back(buffer);
  }
  return rows;
}

template <typename Body>
double Millis(Body body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count();
}

template <typename Body>
double MedianMillis(int count, Body body) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(Millis(body));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void Line(const char* what, double ours, double reference, double target) {
  std::printf("%-28s %9.2f ms   reference %9.2f ms   ratio %6.2f x", what, ours, reference, ours / reference);
  if (target > 0) std::printf("   (target <= %.0f ms and <= 1.00 x)", target);
  std::printf("\n");
}

}  // namespace

int main() {
  namespace ui = platform::ui::testing;
  ui::EnsureUiRuntime();
  const auto rows = MakeRows();

  CWnd host;
  host.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
  CPJListCtrl list;
  if (!list.Create(&host, CRect(0, 0, kWidth, kHeight), 1, FALSE, TRUE, CPJListCtrl::kReportView)) {
    std::fprintf(stderr, "list not created\n");
    return 1;
  }
  for (int c = 0; c < static_cast<int>(kHeaders.size()); ++c) list.InsertColumn(c, kHeaders[c], 300, 20);
  ui::ProcessMessages();

  const double fill = Millis([&] {
    for (int r = 0; r < kRows; ++r) {
      list.InsertItem(-1, rows[r][0], 0);
      for (int c = 1; c < static_cast<int>(kHeaders.size()); ++c) list.SetItemText(r, c, rows[r][c]);
    }
    ui::ProcessMessages();
  });
  const double sort = Millis([&] { list.SortByColumn(0); });
  const double resort = Millis([&] { list.SortByColumn(0); });  // the same column again: descending
  bool ordered = true;
  for (int r = 1; r < kRows; ++r) ordered = ordered && lstrcmpiW(list.GetItemText(r - 1, 0), list.GetItemText(r, 0)) >= 0;
  ui::ProcessMessages();
  const double firstPaint = Millis([&] {
    list.Invalidate(FALSE);
    list.UpdateWindow();
  });
  const double paint = MedianMillis(kRepaints, [&] {
    list.Invalidate(FALSE);
    list.UpdateWindow();
  });
  list.DestroyWindow();
  host.DestroyWindow();
  ui::ProcessMessages();

  ui::TableViewReference table(kWidth, kHeight, kHeaders);
  ui::ProcessMessages();
  const double tableFill = Millis([&] { table.Fill(rows); });
  const double tableSort = Millis([&] { table.Sort(0, true); });
  const double tableResort = Millis([&] { table.Sort(0, false); });
  const double tableFirstRender = Millis([&] { table.Render(); });
  const double tableRender = MedianMillis(kRepaints, [&] { table.Render(); });

  std::printf("%d rows x %zu columns, %d x %d report view\n", kRows, kHeaders.size(), kWidth, kHeight);
  Line("fill", fill, tableFill, 0);
  Line("sort by text", sort, tableSort, 50);
  Line("resort sorted, descending", resort, tableResort, 50);
  Line("first full repaint", firstPaint, tableFirstRender, 0);
  Line("full repaint (median)", paint, tableRender, 16);
  std::printf("list in descending order after the resort: %s\n", ordered ? "yes" : "NO");
  return ordered ? 0 : 1;
}
