#include "board/camera/CameraFlash.h"

#include "platform/base/Tick.h"

using platform::devices::kSpiDoneRegister;
using platform::devices::kSpiEnableRegister;
using platform::devices::kSpiReadModeRegister;
using platform::devices::kSpiReceiveRegister;
using platform::devices::kSpiSelectRegister;
using platform::devices::kSpiSendRegister;
using platform::devices::kSpiStartRegister;

namespace {

constexpr BYTE kStartSend = 1;
constexpr BYTE kStartReceive = 2;
constexpr BYTE kContinuationCode = 0x7F;
constexpr BYTE kFlashRead = 0x03;
constexpr BYTE kAnyId = 0xFF;
constexpr int kReadyTries = 50;

// The known chips: three identification bytes (0xFF matches any), the type, two bytes unused here.
constexpr BYTE kFlashChips[10][6] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xC2, 0x20, 0x10, 0x01, 0x01, 0x01},
    {0xC2, 0x22, 0x10, 0x01, 0x01, 0x01}, {0x1F, 0x65, 0x01, 0x04, 0x02, 0x01},
    {0x9D, 0x20, 0xFF, 0x08, 0x03, 0x01}, {0x9D, 0x7B, 0xFF, 0x08, 0x03, 0x01},
    {0xBF, 0x48, 0xFF, 0x03, 0x04, 0x01}, {0x8C, 0x30, 0x10, 0x0C, 0x01, 0x01},
    {0xC8, 0x40, 0x10, 0x0D, 0x01, 0x01}, {0xEF, 0x30, 0x10, 0x07, 0x01, 0x01},
};

FlashChipId g_lastId;  // one flash read at a time, on the window thread

void SendByte(BYTE byte, CameraFilter* filter) {
  XuWriteRegister(kSpiSendRegister, byte, filter);
  XuWriteRegister(kSpiStartRegister, kStartSend, filter);
  (void)SpiWaitReady(filter);
}

void ReceiveByte(BYTE& into, CameraFilter* filter) {
  XuWriteRegister(kSpiReceiveRegister, 0, filter);
  XuWriteRegister(kSpiStartRegister, kStartReceive, filter);
  (void)SpiWaitReady(filter);
  (void)XuReadRegister(kSpiReceiveRegister, &into, filter);
}

}  // namespace

FlashChipId LastFlashChipId() { return g_lastId; }

BOOL SpiWaitReady(CameraFilter* filter) {
  for (int i = 0; i < kReadyTries; ++i) {
    if (XuTestRegisterBit(kSpiDoneRegister, 0, filter)) return TRUE;
    Sleep(1);
  }
  return FALSE;
}

void SpiSendCommand(BYTE command, int zeroBytes, int idMode, CameraFilter* filter) {
  XuWriteRegister(kSpiEnableRegister, 1, filter);
  XuWriteRegister(kSpiSelectRegister, 0, filter);
  SendByte(command, filter);
  for (int i = 0; i < zeroBytes; ++i) SendByte(0x00, filter);
  ReceiveByte(g_lastId.manufacturer, filter);
  if (g_lastId.manufacturer == kContinuationCode) ReceiveByte(g_lastId.manufacturer, filter);
  ReceiveByte(g_lastId.device, filter);
  if (idMode == 2) {
    ReceiveByte(g_lastId.third, filter);
  } else {
    g_lastId.third = kAnyId;
  }
  XuWriteRegister(kSpiEnableRegister, 0, filter);
}

BYTE LookupFlashChip() {
  for (int i = 1; i < 10; ++i) {
    const BYTE* chip = kFlashChips[i];
    if (chip[0] == g_lastId.manufacturer && (chip[1] == kAnyId || chip[1] == g_lastId.device) &&
        (chip[2] == kAnyId || chip[2] == g_lastId.third)) {
      return chip[3];
    }
  }
  return kFlashChips[0][3];
}

BYTE DetectFlashChip(CameraFilter* filter) {
  struct Probe {
    BYTE command;
    int zeroBytes;
    int idMode;
  };
  // JEDEC identification first; the older commands for chips that do not know it.
  constexpr Probe kProbes[] = {{0x9F, 0, 2}, {0x15, 0, 1}, {0x90, 3, 1}, {0xAB, 3, 1}};
  for (const Probe& probe : kProbes) {
    SpiSendCommand(probe.command, probe.zeroBytes, probe.idMode, filter);
    if (const BYTE type = LookupFlashChip()) return type;
  }
  return 0;
}

int ReadCameraFlash(DWORD address, BYTE* buffer, int count, CameraFilter* filter) {
  // Only to wake a chip that needs an identification first: the read is the same for every chip.
  (void)DetectFlashChip(filter);
  XuSetRegisterBit(kSpiEnableRegister, 0, filter);
  XuClearRegisterBit(kSpiSelectRegister, 0, filter);
  XuWriteRegister(kSpiReadModeRegister, 3, filter);
  XuWriteRegister(kSpiSendRegister, kFlashRead, filter);
  XuSetRegisterBit(kSpiStartRegister, 0, filter);
  // The flash takes three address bytes; the camera's flash is small, so the top one is 0.
  const BYTE addressBytes[] = {0x00, static_cast<BYTE>((address >> 8) & 0xFF), static_cast<BYTE>(address & 0xFF)};
  for (BYTE byte : addressBytes) {
    XuWriteRegister(kSpiSendRegister, byte, filter);
    XuSetRegisterBit(kSpiStartRegister, 0, filter);
    (void)SpiWaitReady(filter);
  }
  for (int i = 0; i < count && buffer; ++i) {
    XuWriteRegister(kSpiReceiveRegister, 0, filter);
    XuSetRegisterBit(kSpiStartRegister, 1, filter);
    (void)SpiWaitReady(filter);
    (void)XuReadRegister(kSpiReceiveRegister, &buffer[i], filter);
  }
  XuSetRegisterBit(kSpiSelectRegister, 0, filter);
  XuClearRegisterBit(kSpiEnableRegister, 0, filter);
  return 0;
}
