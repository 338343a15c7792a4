// Comparing version texts: a main part of dot-separated numbers, optionally followed by "_"
// and a suffix ("3.2.6.006_1"). The main part may begin with "V" ("V3.2.6.006", as the program
// shows its version). Parts compare as numbers, so 3.2.9 < 3.2.10 and "006" is 6; a missing part
// of the first three counts as 0, the build part (the fourth and those after it) is compared
// only where both texts have one, so "3.2.6" is "3.2.6.006"; an empty suffix stands below any
// other. Any thread.
#pragma once

#include <string_view>

// <0, 0 or >0 as the version a is older than, the same as or newer than b.
int CompareVersionTexts(std::string_view a, std::string_view b);

struct UpdateDue {
  bool due = false;
  bool mainNewer = false;  // false: the main parts are equal and only the suffix is newer
};

// Whether `newest` is an update of `installed`. A custom server may offer the installed
// version again as a patch; it may never offer an older one (a replayed old version file must
// not take the suite back).
UpdateDue CompareVersions(std::string_view installed, std::string_view newest, bool customServer = false);
