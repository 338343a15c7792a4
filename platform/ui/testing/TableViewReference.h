// The toolkit's own table as a yardstick for benchmarks of list controls: a table view over a
// standard item model of text cells, in a top-level window of the given size. Each call does
// its whole job before it returns, so that the caller can time it.
// Thread: the UI thread, after EnsureUiRuntime.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::ui::testing {

class TableViewReference {
 public:
  TableViewReference(int width, int height, const std::vector<std::string>& headers);
  ~TableViewReference();
  TableViewReference(const TableViewReference&) = delete;
  TableViewReference& operator=(const TableViewReference&) = delete;

  // Replaces the rows (UTF-8 texts, one per column).
  void Fill(const std::vector<std::vector<std::string>>& rows);
  void Sort(int column, bool ascending);
  // Draws the whole view, header included, into an image of its size.
  void Render();
  // The text at a cell, to check that a sort did its work.
  std::string Text(int row, int column) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::ui::testing
