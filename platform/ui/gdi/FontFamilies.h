// The font families a font list offers: the font database's (fontconfig) and the Windows
// faces the layer maps to installed fonts (宋体, 黑体, 微软雅黑, Arial...), so that a face the
// skin or a stored setting names is found and kept. Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

// Each family once, in the database's order, then the mapped faces not already listed.
std::vector<std::string> EnumFontFamilies();

// Whether the font database has a family of this name (letter case aside); the mapped
// Windows faces are not families of their own.
bool IsFontFamilyInstalled(const std::string& family);
