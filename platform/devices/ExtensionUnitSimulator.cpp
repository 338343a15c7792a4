/*
 * Plays the register window of the camera's controller and the SPI flash behind it. A SetCur
 * either writes a register or arms a read, which the next successful GetCur answers. Writes to the
 * SPI registers drive the flash: sent bytes gather into a command and its arguments, received
 * bytes come from the answer to that command, and a write to the select register ends it. Query
 * and the public setters take m_lock; the private helpers rely on Query holding it and must not
 * lock again.
 */
#include "platform/devices/ExtensionUnitSimulator.h"

#include <utility>

namespace platform::devices {
namespace {

constexpr std::uint8_t kFlashRead = 0x03;
constexpr std::size_t kAddressBytes = 3;

// Commands whose answer follows three address (or dummy) bytes.
bool TakesAddress(std::uint8_t command) { return command == kFlashRead || command == 0x90 || command == 0xAB; }

}  // namespace

bool ExtensionUnitSimulator::Query(int node, XuRequest request, XuData& data) {
  std::lock_guard lock(m_lock);
  // Only access is per node: registers and the armed read are shared, so a read armed through one
  // node can be answered through another.
  if (m_deadNodes.count(node)) return false;
  if (request == XuRequest::SetCur) {
    // Low byte first: {0x84, 0x10, 0x00, 0xFF} arms a read of 0x1084, and the same bytes ending in
    // 0x00 would write 0 there.
    const std::uint16_t address = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
    if (data[3] == kXuReadRequestMark) {
      m_pendingRead = address;
    } else {
      // A write cancels a read that was armed but not fetched, so a GetCur after it fails.
      m_pendingRead.reset();
      WriteRegister(address, data[2]);
      m_log.push_back(XuAccess{XuAccess::Kind::Write, address, data[2]});
    }
    return true;
  }
  // With m_getFails set the armed read is kept, so the same request can still be answered once the
  // failure is switched off.
  if (m_getFails || !m_pendingRead) return false;
  // Taking the address disarms the read: a second GetCur needs a new request.
  const std::uint16_t address = *std::exchange(m_pendingRead, std::nullopt);
  const std::uint8_t value = m_registers[address];
  data = {static_cast<std::uint8_t>(address & 0xFF), static_cast<std::uint8_t>(address >> 8), value, 0x00};
  m_log.push_back(XuAccess{XuAccess::Kind::Read, address, value});
  return true;
}

void ExtensionUnitSimulator::WriteRegister(std::uint16_t address, std::uint8_t value) {
  // Stored before the reactions below, because Transfer takes its enable and select bits from the
  // registers.
  m_registers[address] = value;
  if (address == kSpiEnableRegister && !(value & 1)) EndCommand();
  if (address == kSpiSelectRegister) EndCommand();  // a select starts afresh, a deselect ends
  if (address == kSpiStartRegister && (value & 3)) Transfer(value);
}

void ExtensionUnitSimulator::Transfer(std::uint8_t start) {
  const bool connected = (m_registers[kSpiEnableRegister] & 1) && !(m_registers[kSpiSelectRegister] & 1);
  // Sending comes before receiving, so a start value of 3 lets the byte just sent count as command
  // or address for the answer.
  if (start & 1) {
    const std::uint8_t byte = m_registers[kSpiSendRegister];
    if (connected && !m_command) {
      m_command = byte;
    } else if (connected) {
      m_arguments.push_back(byte);
    }
  }
  if (start & 2) m_registers[kSpiReceiveRegister] = connected ? FlashAnswer() : 0xFF;
  // The transfer is complete within the write, so the start bits clear themselves at once. While
  // m_busy is set the done bit stays 0, although the bytes have already moved.
  m_registers[kSpiStartRegister] = 0;
  m_registers[kSpiDoneRegister] = m_busy ? 0 : 1;
}

std::uint8_t ExtensionUnitSimulator::FlashAnswer() {
  if (!m_command) return 0xFF;
  const std::uint8_t command = *m_command;
  // Returning before m_answered is raised keeps early receives from shifting the answer: the first
  // one after the third address byte still gets index 0.
  if (TakesAddress(command) && m_arguments.size() < kAddressBytes) return 0xFF;
  const std::size_t index = m_answered++;
  if (command == kFlashRead) {
    // The arguments are the address, high byte first. After 00 01 FE the first receive reads
    // 0x0001FE and the third, with index 2, reads 0x000200; past 0xFFFFFF the address wraps to 0.
    const std::uint32_t address = (std::uint32_t{m_arguments[0]} << 16 | std::uint32_t{m_arguments[1]} << 8 |
                                   std::uint32_t{m_arguments[2]}) + static_cast<std::uint32_t>(index);
    const auto found = m_contents.find(address & 0xFFFFFF);
    return found == m_contents.end() ? 0x00 : found->second;
  }
  if (command != 0x9F && command != 0x15 && !TakesAddress(command)) return 0xFF;
  // An id set for this very command wins over the common one, even when it is empty; past its end
  // the answer is 0xFF.
  const auto own = m_idFor.find(command);
  const std::vector<std::uint8_t>& id = own != m_idFor.end() ? own->second : m_id;
  return index < id.size() ? id[index] : 0xFF;
}

// Clears all three parts together, so the next byte sent is taken as a new command and its answer
// starts at index 0.
void ExtensionUnitSimulator::EndCommand() {
  m_command.reset();
  m_arguments.clear();
  m_answered = 0;
}

void ExtensionUnitSimulator::SetFlashId(std::vector<std::uint8_t> id) {
  std::lock_guard lock(m_lock);
  m_id = std::move(id);
}

void ExtensionUnitSimulator::SetFlashIdFor(std::uint8_t command, std::vector<std::uint8_t> id) {
  std::lock_guard lock(m_lock);
  m_idFor[command] = std::move(id);
}

void ExtensionUnitSimulator::SetFlashContents(std::uint32_t address, std::string_view bytes) {
  std::lock_guard lock(m_lock);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Uses the same 24-bit wrap as the read side, and bytes set later replace earlier ones at the
    // same address.
    m_contents[(address + static_cast<std::uint32_t>(i)) & 0xFFFFFF] = static_cast<std::uint8_t>(bytes[i]);
  }
}

void ExtensionUnitSimulator::SetNodeDead(int node, bool dead) {
  std::lock_guard lock(m_lock);
  if (dead) {
    m_deadNodes.insert(node);
  } else {
    m_deadNodes.erase(node);
  }
}

void ExtensionUnitSimulator::SetGetFails(bool fails) {
  std::lock_guard lock(m_lock);
  m_getFails = fails;
}

void ExtensionUnitSimulator::SetBusy(bool busy) {
  std::lock_guard lock(m_lock);
  m_busy = busy;
}

std::vector<XuAccess> ExtensionUnitSimulator::TakeLog() {
  std::lock_guard lock(m_lock);
  // Handing the log over also empties it, so each call gives the accesses since the previous one.
  return std::exchange(m_log, {});
}

// Unlike a read through Query, this leaves the log and an armed read alone.
std::uint8_t ExtensionUnitSimulator::Register(std::uint16_t address) {
  std::lock_guard lock(m_lock);
  return m_registers[address];
}

std::shared_ptr<ExtensionUnitSimulator> SimulatedExtensionUnit(const std::string& cameraName) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<ExtensionUnitSimulator>> units;  // guarded by lock
  std::lock_guard guard(lock);
  // The map keeps each unit until the process ends, so everyone asking for the same camera name
  // shares one simulator and its state.
  std::shared_ptr<ExtensionUnitSimulator>& unit = units[cameraName];
  if (!unit) unit = std::make_shared<ExtensionUnitSimulator>();
  return unit;
}

}  // namespace platform::devices
