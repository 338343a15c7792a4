#include "updater/VersionCompare.h"

#include <utility>

#include "platform/base/AsciiCase.h"

namespace {

std::pair<std::string_view, std::string_view> SplitSuffix(std::string_view text) {
  const std::size_t underscore = text.find('_');
  if (underscore == std::string_view::npos) return {text, {}};
  return {text.substr(0, underscore), text.substr(underscore + 1)};
}

std::string_view NextPart(std::string_view& text) {
  const std::size_t dot = text.find('.');
  const std::string_view part = text.substr(0, dot);
  text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
  return part;
}

bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Numbers by value (leading zeros dropped, then longer is greater); other parts as text
// without regard to case, below any number.
int ComparePart(std::string_view a, std::string_view b) {
  const bool na = AllDigits(a), nb = AllDigits(b);
  if (na != nb) return na ? 1 : -1;
  if (na) {
    while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Versions are written with the build part ("3.2.6.006") and without it ("3.2.6"): a text
// without one says nothing about the build.
constexpr int kBuildPart = 3;

std::string_view WithoutV(std::string_view text) {
  if (!text.empty() && (text.front() == 'V' || text.front() == 'v')) text.remove_prefix(1);
  return text;
}

int CompareDotted(std::string_view a, std::string_view b) {
  for (int part = 0; !a.empty() || !b.empty(); ++part) {
    if (part >= kBuildPart && (a.empty() || b.empty())) return 0;
    std::string_view pa = NextPart(a), pb = NextPart(b);
    if (pa.empty()) pa = "0";
    if (pb.empty()) pb = "0";
    if (const int c = ComparePart(pa, pb); c != 0) return c;
  }
  return 0;
}

}  // namespace

int CompareVersionTexts(std::string_view a, std::string_view b) {
  const auto [mainA, suffixA] = SplitSuffix(WithoutV(a));
  const auto [mainB, suffixB] = SplitSuffix(WithoutV(b));
  if (const int c = CompareDotted(mainA, mainB); c != 0) return c;
  if (suffixA.empty() || suffixB.empty()) return suffixA.empty() == suffixB.empty() ? 0 : suffixA.empty() ? -1 : 1;
  return CompareDotted(suffixA, suffixB);
}

UpdateDue CompareVersions(std::string_view installed, std::string_view newest, bool customServer) {
  const int mainOrder = CompareDotted(SplitSuffix(WithoutV(newest)).first, SplitSuffix(WithoutV(installed)).first);
  const int order = CompareVersionTexts(newest, installed);
  if (mainOrder > 0) return {true, true};
  if (order > 0) return {true, false};
  if (order == 0 && customServer) return {true, false};
  return {};
}
