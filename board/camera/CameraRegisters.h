// Registers of the document camera's controller, reached through the camera's extension unit
// (the "filter": nullptr when the camera has none). Thread: the window thread, one caller at a
// time per camera.
//
// The camera also answers two private property sets, which no Linux driver offers (uvcvideo
// exposes extension units only): the property-set calls answer "not there", so every access
// takes the extension-unit control path.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/devices/ExtensionUnit.h"

using CameraFilter = platform::devices::ExtensionUnit;

// Property id 0 reads, 1 writes a register. Answer 0 on success; here always 1 (not there).
int XuPropertySetWrite(int propertyId, int* data, DWORD address, int, int, CameraFilter* filter);
int XuPropertySetRead(int propertyId, BYTE* out, CameraFilter* filter);

// The control path: node 1, then node 2 once. TRUE when the write went through.
BOOL XuControlWrite(WORD address, BYTE value, CameraFilter* filter);
// 0 on success with the value in *out; non-zero and *out unchanged otherwise.
int XuControlRead(WORD address, BYTE* out, CameraFilter* filter);

// FALSE when the register could not be read (*out is then unchanged) or there is no filter.
BOOL XuReadRegister(WORD address, BYTE* out, CameraFilter* filter);
// Callers carry on whatever happens, so nothing is answered.
void XuWriteRegister(WORD address, BYTE value, CameraFilter* filter);
// Read, change one bit (0..7), write back; a register that cannot be read is left alone, as
// writing back a guess would change its other bits.
void XuSetRegisterBit(WORD address, int bit, CameraFilter* filter);
void XuClearRegisterBit(WORD address, int bit, CameraFilter* filter);
// The register's value masked with the bit; 0 when it cannot be read.
int XuTestRegisterBit(WORD address, int bit, CameraFilter* filter);
