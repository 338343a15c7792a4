#include "record/VolumeTip.h"

#include <algorithm>
#include <string>

#include "core/db/SqliteDb.h"
#include "record/RecordController.h"
#include "record/RecordWndHost.h"

int CVolumeTip::RecorderMicVolume() { return GetRecordController().m_micVolume; }

void CVolumeTip::StoreVolume(int value) { GetSqliteDb().SetConfig("RECORD_VOLUME", std::to_string(value)); }

UINT_PTR CVolumeTip::ShowAt(int x, int y, CWnd* owner) {
  if (!m_pSkin) m_pSkin = RecordSkin();
  if (!EnsureWindow(owner)) return 0;
  // The recorder keeps the volume one above what the slider shows (91 after a first start
  // reads 90), and the shown value is what the store keeps from now on. A recorder that has no
  // volume yet (0) shows and keeps the slider's lowest value, not -1.
  const int v = std::clamp(RecorderMicVolume() - 1, 0, 100);
  StoreVolume(v);
  ShowValue(v);
  ShowAbove(x, y, kHeight);
  return SetTimer(kAutoHideTimer, kAutoHideMs, nullptr);
}

BOOL CVolumeTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (static_cast<int>(wParam) != kSliderId) return CSliderTip::OnNotify(wParam, lParam, result);
  const auto* note = reinterpret_cast<const ZBProgressNotify*>(lParam);
  const UINT code = note->hdr.code;
  if (code == ZBProgressNotify::kThumbDrag || code == ZBProgressNotify::kClick || code == ZBProgressNotify::kThumbUp) {
    ShowValue(note->pos);
    if (code != ZBProgressNotify::kThumbUp) InvalidateRect(nullptr, TRUE);
    if (code != ZBProgressNotify::kThumbDrag && Owner() && ::IsWindow(Owner()->m_hWnd)) {
      Owner()->PostMessage(WM_MIC_VOLUME, kSliderId, note->pos);
    }
  }
  *result = 0;
  return TRUE;
}
