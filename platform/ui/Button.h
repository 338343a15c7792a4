// The control now lives with the other controls; this name stays for older includes.
#pragma once

#include "platform/ui/controls/Button.h"
