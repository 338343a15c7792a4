#include "platform/ui/dialog/DialogTemplate.h"

#include <map>
#include <memory>

namespace {

// Entries are never removed, so a template found stays valid while a dialog uses it; a
// replaced one is kept alive until the process ends.
std::map<UINT, std::unique_ptr<DialogTemplate>>& Templates() {
  static std::map<UINT, std::unique_ptr<DialogTemplate>> templates;
  return templates;
}

std::vector<std::unique_ptr<DialogTemplate>>& Replaced() {
  static std::vector<std::unique_ptr<DialogTemplate>> replaced;
  return replaced;
}

}  // namespace

void RegisterDialogTemplate(UINT templateId, DialogTemplate dialogTemplate) {
  auto& slot = Templates()[templateId];
  if (slot) Replaced().push_back(std::move(slot));
  slot = std::make_unique<DialogTemplate>(std::move(dialogTemplate));
}

const DialogTemplate* FindDialogTemplate(UINT templateId) {
  const auto found = Templates().find(templateId);
  return found == Templates().end() ? nullptr : found->second.get();
}
