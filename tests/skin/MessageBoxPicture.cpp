#include "tests/skin/MessageBoxPicture.h"

#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "tests/skin/DuringModal.h"

namespace testing_support {

bool SaveMessageBoxPicture(const std::string& text, const std::string& caption, UINT type, ZBSkinLoader* skin,
                           const std::filesystem::path& picture) {
  namespace ui = platform::ui::testing;
  bool saved = false;
  DuringModal driver({[] {},
                      [&] {
                        saved = ui::SaveWindow(ActiveTopLevel(), picture);
                        ui::KeyDown(VK_ESCAPE);
                      }});
  ShowSkinnedMessageBox(nullptr, text.c_str(), caption.c_str(), type, skin);
  return saved;
}

}  // namespace testing_support
