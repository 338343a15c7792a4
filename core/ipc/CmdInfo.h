// The command-line parser of the suite's programs: turns a command text (the program's own
// command line, or one handed over through the command channel) into a mode and values.
//
// Modes: 1 flag n or n:, 2 flag o or o: or a file word, 3 flag a or a:, 4 flag test, 5 flag x,
// 6 flag active; 0 none. When several are given the stronger wins: x over test, test over a,
// a over n, n over o and the file word; active only when nothing else was given.
//
// Thread: one object per parse, on the caller's thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum CmdMode : int {
  kCmdModeNone = 0,
  kCmdModeN = 1,
  kCmdModeO = 2,
  kCmdModeA = 3,
  kCmdModeTest = 4,
  kCmdModeX = 5,
  kCmdModeActive = 6,
};

// The prefix of the program's URL protocol: the executable's file name without extension and
// "://" ("VelmarWeiKe://").
std::string GetUrlPrefix(const std::filesystem::path& modulePath);

// The text behind the program name: the arguments joined by single blanks, as the design's
// programs see their command line.
std::string CommandLineFromArgs(int argc, char** argv);

class CCmdInfo {
 public:
  // The argument table keeps this many words, the module path first; more are still parsed.
  static constexpr std::size_t kMaxArgs = 19;

  explicit CCmdInfo(std::filesystem::path modulePath);
  // For the running executable.
  CCmdInfo();
  virtual ~CCmdInfo() = default;

  void ParseCommandLine(const std::string& text);

  // One word: a flag (without its leading - or /) or a file word.
  virtual void ParseParam(const std::string& word, bool isFlag, bool isLast);
  virtual void OnFlag(const std::string& flag);

  // Takes the new mode unless the current one outranks it (rank 0 weakest to 5).
  void SetMode(int mode, int rank);
  void SetFileParam(const std::string& word);

  const std::vector<std::string>& Args() const { return m_args; }

  std::filesystem::path m_modulePath;
  std::vector<std::string> m_args;  // the argument table
  int m_mode = kCmdModeNone;
  std::string m_fileParam;
  std::string m_n, m_o, m_a, m_d, m_t, m_s;  // values of the flags n:, o:, a:, d:, t:, s:
};
