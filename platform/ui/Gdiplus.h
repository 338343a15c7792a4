// The GDI+ drawing interface of the layer (namespace Gdiplus).
#pragma once

#include "platform/ui/GdiplusBrush.h"
#include "platform/ui/GdiplusGraphics.h"
#include "platform/ui/GdiplusImage.h"
#include "platform/ui/GdiplusLineCap.h"
#include "platform/ui/GdiplusMatrix.h"
#include "platform/ui/GdiplusPath.h"
#include "platform/ui/GdiplusPen.h"
#include "platform/ui/GdiplusText.h"
#include "platform/ui/GdiplusTypes.h"
