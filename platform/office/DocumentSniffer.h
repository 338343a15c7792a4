// Tells whether a file's first bytes fit a format its extension may hold. LibreOffice imports
// anything it does not recognise as plain text, so random bytes named .pptx would come back
// as pages of garbage: such files are refused before any conversion. Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform::office {

enum class ContentFit {
  Fits,        // the bytes fit a format of the extension
  Refused,     // they fit none
  Unreadable,  // the file cannot be read (or is empty)
};

// Extensions compare without regard to case. The 2007 kinds (.docx, .xlsx, .pptx) are ZIP
// packages; the older ones (.doc, .xls, .ppt) OLE compound files, RTF, XML or HTML; the WPS
// kinds (.wps, .et, .dps) either a package or a compound file; .pdf begins with "%PDF-".
// Any other extension is Refused.
ContentFit SniffContent(const std::filesystem::path& path);
ContentFit SniffBytes(std::string_view extension, std::string_view firstBytes);

// The extension in lower case with its dot (".pptx"); empty without one.
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace platform::office
