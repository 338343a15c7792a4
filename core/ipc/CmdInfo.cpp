/*
 * Splits a command text into words and reduces them to one mode, a file name and the values of the
 * flags. ParseCommandLine strips the URL prefix, cuts the words and hands each to ParseParam,
 * which sends flags to OnFlag and the rest to SetFileParam. OnFlag passes its modes through
 * SetMode, where Outranks decides whether the current mode stays. ParseParam and OnFlag are
 * virtual, so a subclass can take over either step.
 */
#include "core/ipc/CmdInfo.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/base/AsciiCase.h"
#include "platform/base/Utf.h"
#include "platform/sys/Folders.h"

namespace {

// The work buffer of the parser holds this many characters of the text.
constexpr std::size_t kMaxTextChars = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Unquoted(const std::string& text) {
  // The size check keeps a single quote character from counting as both the opening and the
  // closing one.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

std::string FirstChars(const std::string& text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t chars = 0; chars < count && pos < text.size(); ++chars) platform::DecodeUtf8(text, pos);
  return text.substr(0, pos);
}

// Which current modes win over a new mode of each rank.
bool Outranks(int current, int rank) {
  // Ranks are not mode numbers: flag x has rank 4 and sets mode 5. With test current (mode 4), n
  // at rank 0 is turned down, while x at rank 4 replaces it. Mode 6 is in no list, so a later mode
  // flag replaces it.
  switch (rank) {
    case 0:
    case 1: return current == 1 || current == 3 || current == 4 || current == 5;
    case 2: return current >= 3 && current <= 5;
    case 3: return current == 4 || current == 5;
    case 4: return current == 5;
    case 5: return current >= 1 && current <= 5;
    default: return false;
  }
}

}  // namespace

std::string GetUrlPrefix(const std::filesystem::path& modulePath) { return modulePath.stem().string() + "://"; }

CCmdInfo::CCmdInfo(std::filesystem::path modulePath) : m_modulePath(std::move(modulePath)) {}
CCmdInfo::CCmdInfo() : CCmdInfo(platform::sys::ProgramPath()) {}

void CCmdInfo::ParseCommandLine(const std::string& commandLine) {
  // Only the argument table starts afresh; mode, file name and flag values keep what an earlier
  // parse left, hence one object per parse.
  m_args.assign(1, m_modulePath.string());
  std::string text = FirstChars(commandLine, kMaxTextChars);

  // A program started through its URL protocol gets only what follows the prefix.
  const std::string prefix = GetUrlPrefix(m_modulePath);
  if (const std::size_t at = FindIgnoringAsciiCase(text, prefix); at != std::string::npos) {
    text.erase(at, prefix.size());
    text = Unquoted(text);
  }

  std::size_t pos = 0;
  for (;;) {
    const std::size_t start = pos;
    std::size_t end = text.size();
    const std::size_t blank = std::find_if(text.begin() + start, text.end(), IsBlank) - text.begin();
    const std::size_t quote = text.find('"', start);
    // A missing quote is npos, larger than any blank position, so this also covers words without
    // quotes. In -o:"C:\a b.txt" -x the quote comes before the first blank, and the word runs on
    // to the blank after the closing quote.
    if (quote < blank) {
      // A quoted part runs to its closing quote, blanks and all; without one the rest is the word.
      const std::size_t close = text.find('"', quote + 1);
      if (close != std::string::npos)
        end = std::find_if(text.begin() + close + 1, text.end(), IsBlank) - text.begin();
    } else {
      end = blank;
    }
    const std::string word = text.substr(start, end - start);
    const bool last = end >= text.size();
    // Words beyond the table's limit are left out of m_args but still reach ParseParam.
    if (m_args.size() < kMaxArgs) m_args.push_back(word);
    const bool isFlag = !word.empty() && (word[0] == '-' || word[0] == '/');
    ParseParam(isFlag ? word.substr(1) : word, isFlag, last);
    if (last) break;
    // Skips exactly one blank, so two in a row produce an empty word. An end below text.size()
    // keeps pos within the text.
    pos = end + 1;
  }
}

void CCmdInfo::ParseParam(const std::string& word, bool isFlag, bool) {
  if (isFlag) {
    OnFlag(word);
  } else {
    SetFileParam(word);
  }
}

void CCmdInfo::SetMode(int mode, int rank) {
  if (!Outranks(m_mode, rank)) m_mode = mode;
}

void CCmdInfo::SetFileParam(const std::string& word) {
  // An empty word (two blanks in a row) names no file.
  if (word.empty() || !m_fileParam.empty()) return;
  m_fileParam = Unquoted(word);
  // Sets the mode only when there is none, so a file word does not displace a mode that a flag has
  // chosen.
  if (m_mode == kCmdModeNone) m_mode = kCmdModeO;
}

void CCmdInfo::OnFlag(const std::string& flag) {
  if (flag == "n") return SetMode(kCmdModeN, 0);
  if (flag == "o") return SetMode(kCmdModeO, 1);
  if (flag == "a") return SetMode(kCmdModeA, 2);
  if (flag == "test") return SetMode(kCmdModeTest, 3);
  if (flag == "x") return SetMode(kCmdModeX, 4);
  if (flag == "active") return SetMode(kCmdModeActive, 5);

  // The value starts after one letter and a colon: o:C:\x gives C:\x, and a bare o: gives an empty
  // value.
  const std::string value = flag.size() > 2 ? flag.substr(2) : std::string();
  if (flag.find("n:") != std::string::npos) {
    SetMode(kCmdModeN, 0);
    m_n = Unquoted(value);
  } else if (flag.find("o:") != std::string::npos) {
    SetMode(kCmdModeO, 1);
    m_o = Unquoted(value);
  } else if (flag.find("a:") != std::string::npos) {
    SetMode(kCmdModeA, 2);
    m_a = Unquoted(value);
  } else if (flag.find("d:") != std::string::npos) {
    // The flags d:, t: and s: leave the mode alone, and their values keep any quotes.
    m_d = value;
  } else if (flag.find("t:") != std::string::npos) {
    m_t = value;
  } else if (flag.find("s:") != std::string::npos) {
    m_s = value;
  }
}

std::string CommandLineFromArgs(int argc, char** argv) {
  std::string commandLine;
  // Starts at 1 because ParseCommandLine puts the module path in front itself.
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return commandLine;
}
