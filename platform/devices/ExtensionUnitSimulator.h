// A document camera's extension unit in software, for tests and fake cameras: the controller's
// registers, its SPI master (registers 0x1080 to 0x1091) and a serial NOR flash behind it that
// answers the identification commands 0x9F, 0x15, 0x90 and 0xAB and reads with 0x03.
//
// On the wire a register write is SetCur {address low, address high, value, 0x00}; a read is
// SetCur {address low, address high, 0x00, 0xFF} and then GetCur, which answers the value in
// byte 2. Every register access that completes is logged, so that tests see the sequence the
// program drives.
//
// The SPI master: writing 0x1091 with bit 0 clear selects the flash and starts a new command
// (the program selects again before each command without deselecting in between); bit 0 set,
// or clearing the enable bit 0 of 0x1080, ends it. Writing 0x1081 sends the byte of 0x1082
// (bit 0) or receives one into 0x1083 (bit 1); the start bits clear themselves and bit 0 of
// 0x1084 tells the transfer is done. The flash holds zeros where no contents were set.
//
// Thread: any; calls are serialised.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/ExtensionUnit.h"

namespace platform::devices {

struct XuAccess {
  enum class Kind { Write, Read };
  Kind kind = Kind::Write;
  std::uint16_t address = 0;
  std::uint8_t value = 0;
  friend bool operator==(const XuAccess&, const XuAccess&) = default;
};

class ExtensionUnitSimulator final : public ExtensionUnit {
 public:
  bool Query(int node, XuRequest request, XuData& data) override;

  // What every identification command answers, byte by byte (0xFF after its end). A leading
  // 0x7F is a continuation code, as some makers' chips send it.
  void SetFlashId(std::vector<std::uint8_t> id);
  // What one command answers instead.
  void SetFlashIdFor(std::uint8_t command, std::vector<std::uint8_t> id);
  void SetFlashContents(std::uint32_t address, std::string_view bytes);

  // Queries on the node are refused (all nodes answer at first).
  void SetNodeDead(int node, bool dead);
  // Every GetCur is refused.
  void SetGetFails(bool fails);
  // Transfers never report done.
  void SetBusy(bool busy);

  // The register accesses since the last call.
  std::vector<XuAccess> TakeLog();
  std::uint8_t Register(std::uint16_t address);

 private:
  void WriteRegister(std::uint16_t address, std::uint8_t value);  // under m_lock
  void Transfer(std::uint8_t start);                               // under m_lock
  std::uint8_t FlashAnswer();                                      // under m_lock
  void EndCommand();                                               // under m_lock

  std::mutex m_lock;
  // Guarded by m_lock:
  std::map<std::uint16_t, std::uint8_t> m_registers;
  std::optional<std::uint16_t> m_pendingRead;
  std::vector<XuAccess> m_log;
  std::set<int> m_deadNodes;
  bool m_getFails = false;
  bool m_busy = false;
  std::vector<std::uint8_t> m_id = {0xFF, 0xFF, 0xFF};
  std::map<std::uint8_t, std::vector<std::uint8_t>> m_idFor;
  std::map<std::uint32_t, std::uint8_t> m_contents;
  // The command in progress: its byte, the bytes sent after it and the bytes answered so far.
  std::optional<std::uint8_t> m_command;
  std::vector<std::uint8_t> m_arguments;
  std::size_t m_answered = 0;
};

// The simulated unit of the fake camera `cameraName`, made with an empty flash on first use and
// shared by everyone who opens that camera, so that a test can fill it. Thread: any.
std::shared_ptr<ExtensionUnitSimulator> SimulatedExtensionUnit(const std::string& cameraName);

}  // namespace platform::devices
