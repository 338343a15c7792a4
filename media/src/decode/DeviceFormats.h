// The capture devices' input formats (a camera's "v4l2"). Their library pulls in the filter
// library and most of the system's codecs, which every start of the program would load; it is
// loaded the first time a device is opened instead. Any thread.
#pragma once

namespace tramino {

// Registers the device input formats once; false (logged once) when their library cannot be
// loaded, and no device format can then be found.
bool RegisterDeviceFormats();

}  // namespace tramino
