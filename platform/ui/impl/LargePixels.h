// Pixel memory for pictures of millions of pixels. Fresh memory costs the kernel one fault
// for each 4 KiB page on its first touch: for a 6000 x 4000 photo (96 MB) that took longer,
// on a loaded machine, than decoding the photo. Memory that asks for huge pages faults once
// for each 2 MiB where the kernel gives them (it does for those that ask unless switched off).
// Any thread.
#pragma once

#include <QImage>
#include <chrono>
#include <cstddef>
#include <vector>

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

// Makes ready, on threads of their own, the memory of pictures of those sizes in bytes that
// are about to be made (a start's first paint), so that its first touch is not paid for on
// the thread that paints. The next surfaces and large pictures of about those sizes take it,
// already zero. What is not taken within `keep` is given back.
void MakePixelsAhead(const std::vector<std::size_t>& pictureBytes, std::chrono::milliseconds keep);
// Stops the making and gives back what was made and not taken; waits for the threads.
void StopMakingPixelsAhead();
// How many made ahead wait to be taken.
std::size_t PixelsMadeAhead();

// Has the threads that make pixels ahead, while they run, fault in memory that is about to be
// written for the first time and is not ours to make (the toolkit's store of a large window,
// fresh shared memory), so that those first touches do not fall on the thread that paints.
// Changes no byte; a range unmapped meanwhile is left alone. False when no thread runs to do it.
bool FaultInAhead(const void* start, std::size_t bytes);
// Whether those threads run (a start's first seconds).
bool MakingPixelsAhead();

}  // namespace platform::ui::detail
