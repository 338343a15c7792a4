#include "record/RecordApp.h"

void CRecordApp::OnTimingEvent(int) {}
