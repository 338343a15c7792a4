// The keys of the program's dialog templates in the UI layer's one registry. The design
// numbers each library's dialog resources on its own, and libraries reuse numbers (322 is the
// recording settings, the simple-edit jobs and the generate dialog; 328 the video attributes,
// the region picker, the finishing dialog and the field dialogs), so a number alone would give
// every later dialog the template registered first. A dialog whose number is shared is
// registered under that number with a high word of its own: each finds its own template, and
// the low word still reads as the design's number.
#pragma once

#include "platform/base/WinTypes.h"

enum DialogTemplateOwner : UINT {
  kTemplatesOfRecordSettings = 1,
  kTemplatesOfEditJobs,
  kTemplatesOfGenerate,
  kTemplatesOfVideoAttributes,
  kTemplatesOfRegionPicker,
  kTemplatesOfRecordFinishing,
  kTemplatesOfFieldDialogs,
};

constexpr UINT DialogTemplateId(DialogTemplateOwner owner, UINT number) {
  return static_cast<UINT>(owner) << 16 | (number & 0xFFFF);
}
