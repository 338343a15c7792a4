// Resources compiled into the program, found by type and number (or name) as on Windows:
// the skin documents ("xml"), sprite sheets ("png"), icons (RT_GROUP_ICON: an .ico file)
// and cursors (RT_GROUP_CURSOR: a .cur file). Type and name strings compare without case.
// The build puts files in with velmar_ui_resources() (UiResources.cmake). Any thread.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ui/window/Handles.h"

inline const char* const RT_CURSOR = MAKEINTRESOURCE(1);
inline const char* const RT_BITMAP = MAKEINTRESOURCE(2);
inline const char* const RT_ICON = MAKEINTRESOURCE(3);
inline const char* const RT_MENU = MAKEINTRESOURCE(4);
inline const char* const RT_DIALOG = MAKEINTRESOURCE(5);
inline const char* const RT_STRING = MAKEINTRESOURCE(6);
inline const char* const RT_RCDATA = MAKEINTRESOURCE(10);
inline const char* const RT_GROUP_CURSOR = MAKEINTRESOURCE(12);
inline const char* const RT_GROUP_ICON = MAKEINTRESOURCE(14);

// The program's module; resources of every module are the program's.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

HRSRC FindResource(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);

namespace platform::ui {

// Adds a resource whose bytes live for the whole process (compiled-in data). A later entry
// of the same type and name replaces an earlier one.
void RegisterResource(const char* type, const char* name, const void* data, std::size_t size);
// Adds a resource from bytes that the registry copies.
void RegisterResourceCopy(const char* type, const char* name, std::string bytes);

// Registers one compiled-in file from a static initialiser.
struct ResourceRegistration {
  ResourceRegistration(const char* type, int id, const unsigned char* begin, const unsigned char* end) {
    RegisterResource(type, MAKEINTRESOURCE(id), begin, static_cast<std::size_t>(end - begin));
  }
};

}  // namespace platform::ui
