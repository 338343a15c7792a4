// The clipboard with the Windows calls, over the desktop's clipboard. A window opens it,
// empties it to become its owner, puts data in under formats and closes it; everything put
// in between the opening and the closing appears on the clipboard together at the closing.
// What a format holds, here as values instead of global memory blocks:
//   CF_UNICODETEXT (and CF_TEXT)  UTF-8 text ("text/plain" on the desktop)
//   CF_HDROP                      a list of files ("text/uri-list")
//   a registered format           bytes, under a MIME type of its own made from the name
// Thread: the UI thread, except RegisterClipboardFormat and GetClipboardFormatName (any).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window/Handles.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;

// The id of a format name, 0xC000 to 0xFFFF. The id is made from the name itself (letter
// case aside, as on Windows), so every process of the user gets the same id for a name;
// another name that happens to fall on an id taken in this process moves to the next free
// one. 0 for an empty name.
UINT RegisterClipboardFormat(const char* name);
// The name a registered format was first registered with (UTF-8, cut to fit `size` bytes
// with its terminator); the bytes copied, 0 for a format that is not a registered one.
int GetClipboardFormatName(UINT format, char* buffer, int size);

// FALSE while another window has it open. A null owner is allowed, as on Windows.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Throws away what the clipboard holds; the opener becomes its owner. Needs it open.
BOOL EmptyClipboard();
HWND GetClipboardOwner();
// Puts data in under a format: text for CF_UNICODETEXT and CF_TEXT, bytes for a registered
// format. Needs the clipboard open; FALSE for CF_HDROP (SetClipboardFiles) and formats
// that are neither.
BOOL SetClipboardData(UINT format, const std::string& data);
BOOL SetClipboardFiles(const std::vector<std::filesystem::path>& files);
// What the clipboard holds under a format (text or bytes as above); none when it holds
// nothing there or is not open.
std::optional<std::string> GetClipboardData(UINT format);
std::optional<std::vector<std::filesystem::path>> GetClipboardFiles();
// Whether the clipboard holds data under a format; it need not be open.
BOOL IsClipboardFormatAvailable(UINT format);
