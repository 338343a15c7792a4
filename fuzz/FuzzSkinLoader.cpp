// The skin loader on a document in memory: its public tables (sizes, rectangles, colours,
// fonts, icons, images, menus, texts) and the expansion of every text that names others.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

void LoadOne(std::string_view bytes) {
  ZBSkinLoader loader;
  if (!loader.LoadFromBuffer(bytes)) return;
  auto root = ZBXMLElement::ParseBuffer(bytes);
  if (!root) return;
  // Every "[name]" of every string table, expanded through the loader's own texts.
  for (const auto& section : root->Children()) {
    for (const auto& table : section->Children()) {
      for (const auto& item : table->Children()) {
        std::string text = "[" + item->GetAttribute("name") + "]" + item->GetAttribute("value");
        loader.ExpandStringRefs(text);
      }
    }
  }
  loader.GetWindowRes("main");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::ui::testing::EnsureUiRuntime();
  // The toolkit fills its font and image caches on first use; doing that here keeps those
  // lasting allocations out of the leak check of the first input.
  LoadOne("<zbskin><public><fonts><font name=\"f\" face=\"Arial\" size=\"12\"/></fonts></public></zbskin>");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
