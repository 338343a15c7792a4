// The document camera's configuration flash: a serial NOR flash on the SPI bus of the camera's
// controller, driven byte by byte through the controller's SPI master registers. Thread: the
// window thread; one flash read at a time (the identification bytes are process-wide).
#pragma once

#include "board/camera/CameraRegisters.h"

// Where the camera keeps the 32-byte text that tells its model.
inline constexpr DWORD kCameraInfoAddress = 0x2010;
inline constexpr int kCameraInfoBytes = 32;

// The identification bytes last received.
struct FlashChipId {
  BYTE manufacturer = 0;
  BYTE device = 0;
  BYTE third = 0;
};
FlashChipId LastFlashChipId();

// TRUE once the transfer-done bit is set; FALSE after 50 tries 1 ms apart.
BOOL SpiWaitReady(CameraFilter* filter);
// Sends the command and `zeroBytes` zero bytes, then receives the identification: the
// manufacturer (a continuation code 0x7F before it is skipped), the device id and, with
// idMode 2, the third id (else 0xFF).
void SpiSendCommand(BYTE command, int zeroBytes, int idMode, CameraFilter* filter);
// The chip type of the last identification in the table of known chips; 0 when none matches.
BYTE LookupFlashChip();
// Tries the four identification commands until one gives a known chip; its type, or 0.
BYTE DetectFlashChip(CameraFilter* filter);
// Reads count bytes from address (its low 16 bits). Always 0: a byte whose register could not
// be read keeps what the buffer held, so callers zero it first.
int ReadCameraFlash(DWORD address, BYTE* buffer, int count, CameraFilter* filter);
