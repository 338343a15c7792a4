/*
 * Builds a list of display adapters from the card folders under drmFolder, shaping each into
 * Windows-style device names. It collects and sorts the card names first, then reads id files and
 * link targets for each. Missing details fall back to simpler text, so a card is still listed.
 */
#include "platform/sys/DisplayAdapters.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace platform::sys {
namespace {

// "card0" but not "card0-HDMI-A-1" (a connector) or "renderD128".
bool IsCardName(const std::string& name) {
  // The length test rejects a bare "card", so CardNumber has at least one digit to parse.
  return name.size() > 4 && name.starts_with("card") &&
         std::all_of(name.begin() + 4, name.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Digits only (IsCardName); a number too long for an int sorts last instead of throwing.
int CardNumber(const std::string& name) {
  int number = 0;
  const auto [end, error] = std::from_chars(name.data() + 4, name.data() + name.size(), number);
  return error == std::errc() ? number : std::numeric_limits<int>::max();
}

// "0x8086\n" -> "8086".
std::string HexId(const fs::path& file) {
  std::string text = ReadWholeFile(file);
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
  if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// The last component of the link's target: the driver or bus the link names.
std::string LinkName(const fs::path& link) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  // A missing link, or a path that is not a link, gives an empty string, which the caller replaces
  // with its fallback.
  return ec ? std::string() : target.filename().string();
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

}  // namespace

std::vector<DisplayAdapter> ListDisplayAdapters(const fs::path& drmFolder) {
  std::vector<std::string> cards;
  std::error_code ec;
  // The error_code forms do not throw: a missing folder gives an empty list, and an error midway
  // keeps the cards found so far.
  for (fs::directory_iterator it(drmFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (IsCardName(name)) cards.push_back(name);
  }
  // Sorted by number because text order would put card10 before card2.
  std::sort(cards.begin(), cards.end(),
            [](const std::string& a, const std::string& b) { return CardNumber(a) < CardNumber(b); });

  std::vector<DisplayAdapter> adapters;
  for (const std::string& card : cards) {
    const fs::path device = drmFolder / card / "device";
    const std::string vendor = HexId(device / "vendor");
    const std::string model = HexId(device / "device");
    std::string bus = Upper(LinkName(device / "subsystem"));
    if (bus.empty()) bus = "ROOT";
    // The link ends in the device's bus address, such as 0000:00:02.0.
    std::string address = LinkName(device);
    if (address.empty()) address = card;

    DisplayAdapter adapter;
    adapter.driver = LinkName(device / "driver");
    adapter.friendlyName = adapter.driver.empty() ? card : adapter.driver;
    // The ids are used only as a pair; with either one missing, both names leave them out.
    if (!vendor.empty() && !model.empty()) adapter.friendlyName += " " + vendor + ":" + model;
    adapter.description = adapter.friendlyName;
    adapter.className = "Display";
    // Bus pci, vendor 0x8086, model 0x3e92 and address 0000:00:02.0 give
    // PCI\VEN_8086&DEV_3E92\0000:00:02.0. A card0 with no device link or ids gives ROOT\card0.
    adapter.deviceInstance = bus + "\\";
    if (!vendor.empty() && !model.empty()) adapter.deviceInstance += "VEN_" + vendor + "&DEV_" + model + "\\";
    adapter.deviceInstance += address;
    adapter.classGuid = kDisplayClassGuid;
    adapters.push_back(std::move(adapter));
  }
  return adapters;
}

}  // namespace platform::sys
