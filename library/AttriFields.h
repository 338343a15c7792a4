// The texts a teacher writes about a video, walked in one order by the focus keys of both
// forms that show them: author, subject, keywords, then the description, which keeps it.
// Thread: the UI thread.
#pragma once

#include "skin/controls/CPJEdit.h"

class CWnd;

void FocusNextAttriField(CWnd* focus, ATTRI_FIELD& author, ATTRI_FIELD& subject, ATTRI_FIELD& keyword,
                         ATTRI_FIELD& description);
