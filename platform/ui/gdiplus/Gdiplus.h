// The GDI+ drawing interface of the layer (namespace Gdiplus).
#pragma once

#include "platform/ui/gdiplus/GdiplusBrush.h"
#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/gdiplus/GdiplusLineCap.h"
#include "platform/ui/gdiplus/GdiplusMatrix.h"
#include "platform/ui/gdiplus/GdiplusPath.h"
#include "platform/ui/gdiplus/GdiplusPen.h"
#include "platform/ui/gdiplus/GdiplusText.h"
#include "platform/ui/gdiplus/GdiplusTypes.h"
