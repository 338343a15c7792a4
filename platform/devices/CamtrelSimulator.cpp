/*
 * Plays the camera from a state file that several processes may share. Each camera call makes two
 * locked passes over the file: the first takes out a pending wait, the second applies the call's
 * own change, and the sleep lies between them. Read and Update use the same locked pass, so a test
 * and the program see each other's changes whole. Parse and Format walk one common field list,
 * which keeps the text and the struct in step.
 */
#include "platform/devices/CamtrelSimulator.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/sys/FileLock.h"
#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace platform::devices {
namespace {

// The state's fields by name, in file order.
template <typename State, typename Visit>
void ForEachField(State& state, Visit visit) {
  // A new member of CamtrelSimState needs a line here. Without it the value is neither loaded nor
  // saved, and Locked, which compares the formatted text, does not notice its change.
  visit("units", state.units);
  visit("keyCode", state.keyCode);
  visit("portraitDown", state.portraitDown);
  visit("recordDown", state.recordDown);
  visit("keyReadFails", state.keyReadFails);
  visit("light", state.light);
  visit("lightC498", state.lightC498);
  visit("portrait", state.portrait);
  visit("blockMs", state.blockMs);
  visit("opens", state.opens);
  visit("keyReads", state.keyReads);
}

// Starts from the defaults, so an empty text gives a camera without units. Lines without '=' and
// unknown names are skipped, a repeated name takes its last value, and "light=1" sets light to 1;
// a value that is no number becomes 0.
CamtrelSimState Parse(const std::string& text) {
  CamtrelSimState state;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    ForEachField(state, [&](const char* field, int& value) {
      if (name == field) value = std::atoi(line.c_str() + equals + 1);
    });
  }
  return state;
}

std::string Format(const CamtrelSimState& state) {
  std::string text;
  ForEachField(state, [&](const char* field, const int& value) {
    text += field;
    text += '=';
    text += std::to_string(value);
    text += '\n';
  });
  return text;
}

// The lock needs a file of its own: WriteState replaces the state file by a rename, so a lock on
// that file would stay with the old one.
fs::path LockPathOf(const fs::path& stateFile) { return fs::path(stateFile.string() + ".lock"); }

// Writes beside the file and renames over it, so a reader never sees half a state.
bool WriteState(const fs::path& stateFile, const CamtrelSimState& state) {
  // The fixed name is enough because the caller holds the lock, so two writers never share it.
  const fs::path temporary = stateFile.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << Format(state);
    // Flushing here shows a failed write before the rename, and the old state then stays in place.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, stateFile, ec);
  return !ec;
}

// Holds the state's lock for one read-change-write.
template <typename Change>
Result<void> Locked(const fs::path& stateFile, Change change) {
  Result<sys::FileLock> lock = sys::FileLock::OpenFile(LockPathOf(stateFile));
  if (!lock) return Unexpected{lock.error()};
  if (Result<void> locked = lock->Lock(); !locked) return Unexpected{locked.error()};
  CamtrelSimState state = Parse(sys::ReadWholeFile(stateFile));
  const CamtrelSimState before = state;
  change(state);
  // An unchanged state is not written, so a plain Read neither creates the file nor replaces it.
  if (Format(state) != Format(before)) (void)WriteState(stateFile, state);
  lock->Unlock();
  return {};
}

}  // namespace

CamtrelSimulator::CamtrelSimulator(fs::path stateFile) : m_stateFile(std::move(stateFile)) {}

CamtrelSimState CamtrelSimulator::Read(const fs::path& stateFile) {
  CamtrelSimState state;
  (void)Locked(stateFile, [&](CamtrelSimState& current) { state = current; });
  return state;
}

Result<void> CamtrelSimulator::Update(const fs::path& stateFile, const std::function<void(CamtrelSimState&)>& change) {
  return Locked(stateFile, change);
}

int CamtrelSimulator::Call(const std::function<int(CamtrelSimState&)>& call) {
  // The swap puts this 0 into the file and brings the wait out in one locked pass. With
  // blockMs=500 this call sleeps half a second, and another call made meanwhile does not.
  int blockMs = 0;
  (void)Locked(m_stateFile, [&](CamtrelSimState& state) { std::swap(blockMs, state.blockMs); });
  // Outside the lock: the test reads and changes the state while the call hangs.
  if (blockMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
  // Remains 0, the answer for failure or nothing, when the lock cannot be had. The second pass
  // reads the file again, so what a test changed during the sleep counts for this call.
  int result = 0;
  (void)Locked(m_stateFile, [&](CamtrelSimState& state) { result = call(state); });
  return result;
}

int CamtrelSimulator::GetDeviceCount() {
  return Call([](CamtrelSimState& state) { return state.units; });
}

int CamtrelSimulator::Open(int index) {
  return Call([index](CamtrelSimState& state) {
    // A refused index is not counted in opens. With units=1, index 0 opens and index 1 does not.
    if (index < 0 || index >= state.units) return 0;
    ++state.opens;
    return 1;
  });
}

int CamtrelSimulator::ReadKey() {
  return Call([](CamtrelSimState& state) {
    // Counted before the check, so a test sees the polling even while there is no camera.
    ++state.keyReads;
    if (state.units <= 0) return 0;
    // The code is handed out once; the next read gives 0 until a test sets it again.
    return std::exchange(state.keyCode, 0);
  });
}

int CamtrelSimulator::GetPortraitKey(unsigned char* down) {
  return Call([down](CamtrelSimState& state) {
    // On failure *down is left as it was, so a caller must look at the result first. keyReadFails
    // does not touch GetRecordKey.
    if (state.units <= 0 || state.keyReadFails) return 0;
    if (down) *down = state.portraitDown ? 1 : 0;
    return 1;
  });
}

int CamtrelSimulator::GetRecordKey(unsigned char* down) {
  return Call([down](CamtrelSimState& state) {
    if (state.units <= 0) return 0;
    if (down) *down = state.recordDown ? 1 : 0;
    return 1;
  });
}

int CamtrelSimulator::SetLight(int on) {
  return Call([on](CamtrelSimState& state) {
    if (state.units <= 0) return 0;
    // Any nonzero value is stored as 1, which keeps -1 free to mean that no call has switched the
    // light.
    state.light = on ? 1 : 0;
    return 1;
  });
}

int CamtrelSimulator::SetLightC498(int on) {
  return Call([on](CamtrelSimState& state) {
    if (state.units <= 0) return 0;
    state.lightC498 = on ? 1 : 0;
    return 1;
  });
}

int CamtrelSimulator::SetPortrait(int on) {
  return Call([on](CamtrelSimState& state) {
    // A call without a camera is refused before the field changes, so portrait records successful
    // calls only.
    if (state.units <= 0) return 0;
    state.portrait = on ? 1 : 0;
    return 1;
  });
}

}  // namespace platform::devices
