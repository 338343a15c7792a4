#include "platform/ui/shell/BrowseForFolder.h"

#include <QDir>
#include <QFileDialog>

#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"
#include "platform/ui/impl/ModalLoop.h"

namespace {

platform::ui::FolderChooser& Chooser() {
  static platform::ui::FolderChooser chooser;
  return chooser;
}

}  // namespace

std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title, const std::string& start) {
  ASSERT_UI_THREAD();
  if (Chooser()) return Chooser()(owner, start);
  QWidget* parent = nullptr;
  if (platform::ui::detail::WndState* state = platform::ui::detail::StateOf(owner)) parent = state->widget.data();
  // Our windows are not the toolkit's dialogs' parents in the window manager's eyes; the
  // owner is disabled instead, as for every modal window of the layer.
  const bool disable = owner && ::IsWindowEnabled(owner);
  if (disable) ::EnableWindow(owner, FALSE);
  QString folder;
  {
    platform::ui::detail::ModalSection counted;
    folder = QFileDialog::getExistingDirectory(
        parent, QString::fromStdString(title), start.empty() ? QDir::homePath() : QString::fromStdString(start),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  }
  if (disable) ::EnableWindow(owner, TRUE);
  if (folder.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(folder).toStdString();
}

namespace platform::ui {

void SetFolderChooser(FolderChooser chooser) { Chooser() = std::move(chooser); }

}  // namespace platform::ui
