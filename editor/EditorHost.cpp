#include "editor/EditorHost.h"

namespace {

EditorHost* g_host = nullptr;

}  // namespace

EditorHost* GetEditorHost() { return g_host; }

void SetEditorHost(EditorHost* host) { g_host = host; }

EditorModalScope::EditorModalScope() : m_host(g_host) {
  if (m_host) ++m_host->ModalCount();
}

EditorModalScope::~EditorModalScope() {
  if (m_host) --m_host->ModalCount();
}
