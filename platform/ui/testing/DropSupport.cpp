#include "platform/ui/testing/DropSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include "platform/ui/impl/WndInternals.h"
#include "platform/ui/impl/WndWidget.h"

namespace platform::ui::testing {

using platform::ui::detail::StateOf;
using platform::ui::detail::WndState;

DropOutcome DropOnWindow(HWND hwnd, POINT client, const std::vector<std::pair<std::string, std::string>>& data,
                         DWORD allowed, bool control, bool shift) {
  DropOutcome outcome;
  WndState* state = StateOf(hwnd);
  if (!state || !state->widget) return outcome;
  QWidget* widget = state->widget;
  QMimeData mime;
  for (const auto& [type, bytes] : data) mime.setData(QString::fromStdString(type), QByteArray::fromStdString(bytes));
  Qt::DropActions actions;
  if (allowed & 1) actions |= Qt::CopyAction;
  if (allowed & 2) actions |= Qt::MoveAction;
  if (allowed & 4) actions |= Qt::LinkAction;
  Qt::KeyboardModifiers modifiers;
  if (control) modifiers |= Qt::ControlModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  const QPointF at = QPointF(client.x, client.y) + state->client.topLeft();
  QDragEnterEvent enter(at.toPoint(), actions, &mime, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(widget, &enter);
  outcome.entered = enter.isAccepted();
  if (!outcome.entered) return outcome;
  QDragMoveEvent move(at.toPoint(), actions, &mime, Qt::LeftButton, modifiers);
  QCoreApplication::sendEvent(widget, &move);
  QDropEvent drop(at, actions, &mime, Qt::NoButton, modifiers);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(widget, &leave);
    return outcome;
  }
  QCoreApplication::sendEvent(widget, &drop);
  outcome.accepted = drop.isAccepted();
  if (outcome.accepted) {
    switch (drop.dropAction()) {
      case Qt::CopyAction: outcome.effect = 1; break;
      case Qt::MoveAction: outcome.effect = 2; break;
      case Qt::LinkAction: outcome.effect = 4; break;
      default: break;
    }
  }
  return outcome;
}

}  // namespace platform::ui::testing
