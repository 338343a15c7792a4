#include "board/camera/CameraRegisters.h"

using platform::devices::XuData;
using platform::devices::XuRequest;

namespace {

constexpr int kNodes[] = {1, 2};
constexpr int kNotThere = 1;

BYTE Low(WORD address) { return static_cast<BYTE>(address & 0xFF); }
BYTE High(WORD address) { return static_cast<BYTE>(address >> 8); }

// The node that took the SetCur; 0 when none did.
int SetOnAnyNode(const XuData& bytes, CameraFilter& filter) {
  for (int node : kNodes) {
    XuData data = bytes;
    if (filter.Query(node, XuRequest::SetCur, data)) return node;
  }
  return 0;
}

bool ReadBit(WORD address, int bit, CameraFilter* filter, BYTE& value) {
  if (bit < 0 || bit > 7) return false;
  return XuReadRegister(address, &value, filter) == TRUE;
}

}  // namespace

int XuPropertySetWrite(int, int*, DWORD, int, int, CameraFilter*) { return kNotThere; }

int XuPropertySetRead(int, BYTE*, CameraFilter*) { return kNotThere; }

BOOL XuControlWrite(WORD address, BYTE value, CameraFilter* filter) {
  if (!filter) return FALSE;
  if (SetOnAnyNode({Low(address), High(address), value, 0x00}, *filter)) return TRUE;
  int data = value;
  return XuPropertySetWrite(1, &data, address, 0, 0, filter) == 0 ? TRUE : FALSE;
}

int XuControlRead(WORD address, BYTE* out, CameraFilter* filter) {
  if (!filter || !out) return kNotThere;
  const int node = SetOnAnyNode({Low(address), High(address), 0x00, platform::devices::kXuReadRequestMark}, *filter);
  if (node == 0) {
    int data = 0;
    if (XuPropertySetWrite(0, &data, address, 0, 0, filter) != 0) return kNotThere;
    return XuPropertySetRead(0, out, filter);
  }
  XuData answer{};
  if (!filter->Query(node, XuRequest::GetCur, answer)) return kNotThere;
  *out = answer[2];
  return 0;
}

BOOL XuReadRegister(WORD address, BYTE* out, CameraFilter* filter) {
  if (!filter || !out) return FALSE;
  int data = 0;
  if (XuPropertySetWrite(0, &data, address, 0, 0, filter) == 0) {
    return XuPropertySetRead(0, out, filter) == 0 ? TRUE : FALSE;
  }
  // A read that failed must say so: callers would take the old byte for the register's value.
  return XuControlRead(address, out, filter) == 0 ? TRUE : FALSE;
}

void XuWriteRegister(WORD address, BYTE value, CameraFilter* filter) {
  if (!filter) return;
  int data = value;
  if (XuPropertySetWrite(1, &data, address, 0, 0, filter) == 0) return;
  (void)XuControlWrite(address, value, filter);
}

void XuSetRegisterBit(WORD address, int bit, CameraFilter* filter) {
  BYTE value = 0;
  if (ReadBit(address, bit, filter, value)) XuWriteRegister(address, static_cast<BYTE>(value | (1u << bit)), filter);
}

void XuClearRegisterBit(WORD address, int bit, CameraFilter* filter) {
  BYTE value = 0;
  if (ReadBit(address, bit, filter, value)) XuWriteRegister(address, static_cast<BYTE>(value & ~(1u << bit)), filter);
}

int XuTestRegisterBit(WORD address, int bit, CameraFilter* filter) {
  BYTE value = 0;
  return ReadBit(address, bit, filter, value) ? (value & (1u << bit)) : 0;
}
