#include "platform/ui/testing/TableViewReference.h"

#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

namespace platform::ui::testing {

struct TableViewReference::Impl {
  QStandardItemModel model;
  QTableView view;
  QImage image;
};

TableViewReference::TableViewReference(int width, int height, const std::vector<std::string>& headers)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->model.setColumnCount(static_cast<int>(headers.size()));
  QStringList labels;
  for (const auto& header : headers) labels << QString::fromStdString(header);
  m_impl->model.setHorizontalHeaderLabels(labels);
  m_impl->view.setModel(&m_impl->model);
  m_impl->view.setSortingEnabled(false);  // sorts only when asked, as the list does
  m_impl->view.resize(width, height);
  m_impl->view.show();
  m_impl->image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
}

TableViewReference::~TableViewReference() = default;

void TableViewReference::Fill(const std::vector<std::vector<std::string>>& rows) {
  m_impl->model.removeRows(0, m_impl->model.rowCount());
  m_impl->model.setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
      m_impl->model.setItem(r, c, new QStandardItem(QString::fromStdString(rows[r][c])));
    }
  }
}

void TableViewReference::Sort(int column, bool ascending) {
  m_impl->view.sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TableViewReference::Render() {
  m_impl->image.fill(Qt::white);
  m_impl->view.render(&m_impl->image);
}

std::string TableViewReference::Text(int row, int column) const {
  const QStandardItem* item = m_impl->model.item(row, column);
  return item ? item->text().toStdString() : std::string();
}

}  // namespace platform::ui::testing
