// Pixel memory for pictures of millions of pixels. Fresh memory costs the kernel one fault
// for each 4 KiB page on its first touch: for a 6000 x 4000 photo (96 MB) that took longer,
// on a loaded machine, than decoding the photo. Memory that asks for huge pages faults once
// for each 2 MiB where the kernel gives them (it does for those that ask unless switched off).
// Any thread.
#pragma once

#include <QImage>

namespace platform::ui::detail {

// An image of that size and format whose pixels are all zero bits, in huge pages when it is
// large; a null image when the memory cannot be had. It behaves as any other image: copies
// share it until written, and the memory goes with the last of them, on whichever thread.
// A few large ones freed are kept and cleared for the next of about their size, whose
// pixels then start at the same address.
QImage LargeImage(int width, int height, QImage::Format format);

// The same for a window's surface or its finer copy, or a back buffer of the window's size:
// made at every resize of the window (a back buffer at every paint), a whole screen's worth
// at a time, and most of a start's first touches of memory. From a few huge pages up they
// come in huge pages too.
QImage SurfaceImage(int width, int height, QImage::Format format);

}  // namespace platform::ui::detail
