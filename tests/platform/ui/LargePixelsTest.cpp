// Pixel memory of large pictures: what one freed leaves behind is taken by the next of about
// its size, cleared, and never while a copy of the first still shows it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QtGui/QImage>
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/LargePixels.h"
#include "tests/platform/ui/UiTest.h"

namespace {

using platform::ui::detail::AgreedFine;
using platform::ui::detail::FinePixels;
using platform::ui::detail::FineRefill;
using platform::ui::detail::GiveBackFine;
using platform::ui::detail::FaultInAhead;
using platform::ui::detail::LargeImage;
using platform::ui::detail::MakePixelsAhead;
using platform::ui::detail::MakingPixelsAhead;
using platform::ui::detail::PixelsMadeAhead;
using platform::ui::detail::StopMakingPixelsAhead;
using platform::ui::detail::SurfaceImage;

// Whether every page under the picture's pixels is in memory already: fresh memory is not
// until it is first written, which is what costs.
bool AllResident(const QImage& image) {
  const long page = ::sysconf(_SC_PAGESIZE);
  const auto first = reinterpret_cast<std::uintptr_t>(image.constBits()) / page * page;
  const auto end = reinterpret_cast<std::uintptr_t>(image.constBits()) + image.sizeInBytes();
  std::vector<unsigned char> pages((end - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), end - first, pages.data()) != 0) return false;
  return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

bool AllZero(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    if (std::any_of(row, row + image.bytesPerLine(), [](uchar b) { return b != 0; })) return false;
  }
  return true;
}

// Pictures of that size, held, until one comes from fresh memory: whatever other tests left
// kept that would fit is taken by them, so that the test sees its own memory come back.
std::vector<QImage> TakeAllKept(QSize size, bool surface = false) {
  std::vector<QImage> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(surface ? SurfaceImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied)
                           : LargeImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied));
    if (!AllResident(held.back())) return held;
  }
  ADD_FAILURE() << "every picture of " << size.width() << "x" << size.height() << " came in memory already touched";
  return held;
}

QImage Written(QImage image) {
  image.fill(0xFF336699u);
  return image;
}

TEST(LargePixels, TheNextPictureOfAboutTheSameSizeTakesTheFreedMemoryCleared) {
  struct Case {
    const char* name;
    QSize first, next;
    bool surface;  // made as a window's surface, else as a picture
  };
  const Case kCases[] = {
      {"the same size again", {3001, 1601}, {3001, 1601}, false},
      {"a little smaller", {3003, 1603}, {2903, 1583}, false},
      {"a surface after a surface", {1203, 1003}, {1199, 1001}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto make = [&](QSize size) {
      return c.surface ? SurfaceImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied)
                       : LargeImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
    };
    const std::vector<QImage> held = TakeAllKept(c.next, c.surface);
    QImage first = Written(make(c.first));
    first = QImage();
    const QImage next = make(c.next);
    ASSERT_EQ(next.size(), c.next);
    EXPECT_TRUE(AllResident(next));
    EXPECT_TRUE(AllZero(next));
  }
}

TEST(LargePixels, MemoryStillShownByACopyOrFarTooLargeIsNotTaken) {
  QImage first = Written(LargeImage(3005, 1605, QImage::Format_ARGB32_Premultiplied));
  const QImage copy = first;
  first = QImage();
  const QImage next = LargeImage(3005, 1605, QImage::Format_ARGB32_Premultiplied);
  EXPECT_NE(next.constBits(), copy.constBits());
  EXPECT_TRUE(AllZero(next));
  EXPECT_EQ(copy.pixel(3004, 1604), 0xFF336699u);

  // A picture of a sixth of the size would hold five sixths of that memory for nothing.
  const QSize smallSize(1227, 887);
  const std::vector<QImage> held = TakeAllKept(smallSize, true);
  QImage large = Written(LargeImage(3007, 1607, QImage::Format_ARGB32_Premultiplied));
  const uchar* largeBits = large.constBits();
  large = QImage();
  const QImage small = SurfaceImage(smallSize.width(), smallSize.height(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_NE(small.constBits(), largeBits);
  EXPECT_FALSE(AllResident(small));
  EXPECT_TRUE(AllZero(small));
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// A start's first surfaces come in memory made ready beside it (already touched, so no fault
// on the painting thread); what nobody takes goes back, at its time or when the making stops.
TEST(LargePixels, MemoryMadeAheadIsTakenZeroAndWhatIsNotTakenIsGivenBack) {
  const QSize size(1409, 1009);
  const std::size_t bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
  const std::vector<QImage> held = TakeAllKept(size, true);

  MakePixelsAhead({bytes, bytes}, std::chrono::seconds(60));
  ASSERT_TRUE(WaitUntil([] { return PixelsMadeAhead() == 2; }));
  const QImage surface = SurfaceImage(size.width(), size.height(), QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(surface.size(), size);
  EXPECT_TRUE(AllResident(surface));
  EXPECT_TRUE(AllZero(surface));
  EXPECT_EQ(PixelsMadeAhead(), 1u);
  // A picture the heap serves leaves it alone.
  const QImage small = SurfaceImage(size.width() / 3, size.height() / 3, QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(PixelsMadeAhead(), 1u);
  StopMakingPixelsAhead();
  EXPECT_EQ(PixelsMadeAhead(), 0u);

  MakePixelsAhead({bytes}, std::chrono::seconds(2));
  EXPECT_TRUE(WaitUntil([] { return PixelsMadeAhead() == 1; }));
  EXPECT_TRUE(WaitUntil([] { return PixelsMadeAhead() == 0; })) << "what was not taken in time stayed";
  StopMakingPixelsAhead();
}

// How many of the pages under [start, start + bytes) are in memory.
std::size_t ResidentPages(const void* start, std::size_t bytes) {
  const long page = ::sysconf(_SC_PAGESIZE);
  std::vector<unsigned char> pages((bytes + page - 1) / page);
  if (::mincore(const_cast<void*>(start), bytes, pages.data()) != 0) return 0;
  return static_cast<std::size_t>(std::count_if(pages.begin(), pages.end(), [](unsigned char p) { return p & 1; }));
}

// Shared memory that the toolkit is about to paint into the first time (its store of a large
// window) is faulted in beside a start, with no byte changed, and only while the start makes
// pixels ahead; memory unmapped before its turn is left alone.
TEST(LargePixels, MemoryFaultedInAheadIsInMemoryUnchangedAndOnlyDuringAStart) {
  const std::size_t bytes = std::size_t{24} << 20;
  const long page = ::sysconf(_SC_PAGESIZE);
  auto* shared = static_cast<unsigned char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  shared[5] = 42;
  shared[bytes - 1] = 7;
  ASSERT_EQ(ResidentPages(shared, bytes), 2u);

  ASSERT_FALSE(MakingPixelsAhead());
  EXPECT_FALSE(FaultInAhead(shared, bytes)) << "no start is under way";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ResidentPages(shared, bytes), 2u);

  MakePixelsAhead({}, std::chrono::seconds(30));
  ASSERT_TRUE(MakingPixelsAhead());
  // A range gone before the threads get to it.
  void* gone = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(gone, MAP_FAILED);
  EXPECT_TRUE(FaultInAhead(gone, bytes));
  ::munmap(gone, bytes);
  // Unaligned, as a picture's pixels may start.
  EXPECT_TRUE(FaultInAhead(shared + 100, bytes - 100));
  EXPECT_TRUE(WaitUntil([&] { return ResidentPages(shared, bytes) == bytes / page; }))
      << ResidentPages(shared, bytes) << " of " << bytes / page << " pages";
  EXPECT_EQ(shared[5], 42);
  EXPECT_EQ(shared[bytes - 1], 7);
  EXPECT_EQ(std::count(shared, shared + bytes, 0), static_cast<std::ptrdiff_t>(bytes - 2));
  StopMakingPixelsAhead();
  EXPECT_FALSE(MakingPixelsAhead());
  ::munmap(shared, bytes);
}

// A back buffer's finer copy kept for the next buffer of its size does not stand in the way
// of one of another size: the next window's buffer gets that memory.
TEST(LargePixels, ABackBufferOfAnotherSizeTakesTheKeptFinerCopysMemory) {
  const QImage wide(1509, 809, QImage::Format_ARGB32_Premultiplied);
  const QImage narrower(1503, 801, QImage::Format_ARGB32_Premultiplied);
  FinePixels first;
  ASSERT_NE(AgreedFine(first, wide, 2, FineRefill::Overwritten), nullptr);
  first.image.fill(0xFF336699u);
  GiveBackFine(first);
  ASSERT_TRUE(first.image.isNull());
  const std::vector<QImage> held = TakeAllKept(narrower.size() * 2);

  FinePixels next;
  const QImage* fine = AgreedFine(next, narrower, 2, FineRefill::Overwritten);
  ASSERT_NE(fine, nullptr);
  EXPECT_EQ(fine->size(), narrower.size() * 2);
  EXPECT_TRUE(AllResident(*fine));
  EXPECT_TRUE(AllZero(*fine));
}

// Page faults of this thread so far: each is a page of fresh memory touched the first time
// (or a huge page).
long FaultsSoFar() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// What a window painting through a back buffer makes at every paint, and what it draws into
// first, come in the memory the last freed picture of about their size leaves: at 4K fresh
// memory for them faulted page by page, most of a start's first paint. `faulted`: how many
// pages a step faulted in; a fresh picture of this size takes over a thousand of 4 KiB.
class BackBufferMemoryTest : public uitest::UiTest {
 protected:
  static constexpr int kWidth = 1301;
  static constexpr int kHeight = 1001;
  static constexpr long kFewFaults = 64;

  // Frees a written back buffer of the test's size, as a paint deletes it; returns what
  // else was kept that would fit, to be held while the test looks.
  static std::vector<QImage> FreeOneOfTheSize() {
    std::vector<QImage> held = TakeAllKept(QSize(kWidth, kHeight), true);
    CBitmap buffer;
    EXPECT_TRUE(buffer.CreateCompatibleBitmap(nullptr, kWidth, kHeight));
    CDC dc;
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap* old = dc.SelectObject(&buffer);
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(51, 102, 153));
    dc.SelectObject(old);
    return held;
  }
};

TEST_F(BackBufferMemoryTest, ABackBufferMadeAgainStartsOpaqueBlackInTheFreedMemory) {
  const std::vector<QImage> held = FreeOneOfTheSize();
  const long before = FaultsSoFar();
  CBitmap buffer;
  ASSERT_TRUE(buffer.CreateCompatibleBitmap(nullptr, kWidth, kHeight));
  const long faulted = FaultsSoFar() - before;
  EXPECT_LT(faulted, kFewFaults);
  for (const POINT p : {POINT{0, 0}, POINT{kWidth / 2, kHeight / 2}, POINT{kWidth - 1, kHeight - 1}}) {
    EXPECT_EQ(platform::ui::testing::BitmapPixel(static_cast<HBITMAP>(buffer.GetSafeHandle()), p.x, p.y), RGB(0, 0, 0));
    EXPECT_EQ(platform::ui::testing::BitmapAlpha(static_cast<HBITMAP>(buffer.GetSafeHandle()), p.x, p.y), 255);
  }
}

// A window nobody drew into shows the blank it shares with others of its size; the first
// drawing gives it its own copy of that blank.
TEST_F(BackBufferMemoryTest, AWindowsFirstDrawingTakesTheFreedMemoryAndKeepsItsBlank) {
  using platform::ui::testing::SurfacePixel;
  CWnd drawn, other;
  ASSERT_TRUE(uitest::CreatePopup(drawn, 0, 0, kWidth, kHeight, 0, WS_POPUP));
  ASSERT_TRUE(uitest::CreatePopup(other, 0, 0, kWidth, kHeight, 0, WS_POPUP));
  const std::vector<QImage> held = FreeOneOfTheSize();
  const long before = FaultsSoFar();
  {
    CClientDC dc(&drawn);
    dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
  }
  const long faulted = FaultsSoFar() - before;
  EXPECT_LT(faulted, kFewFaults);
  EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 40, 40), RGB(255, 255, 255));
  EXPECT_EQ(SurfacePixel(drawn.m_hWnd, kWidth - 1, kHeight - 1), RGB(255, 255, 255));
  EXPECT_EQ(SurfacePixel(other.m_hWnd, 20, 20), RGB(255, 255, 255));
  drawn.DestroyWindow();
  other.DestroyWindow();
}

// A window that is the last to show its blank draws into it in place; the next window of its
// size gets a blank of its own, not the drawn one.
TEST_F(BackBufferMemoryTest, AWindowAloneWithItsBlankDrawsIntoItInPlace) {
  using platform::ui::testing::SurfacePixel;
  CWnd drawn;
  ASSERT_TRUE(uitest::CreatePopup(drawn, 0, 0, kWidth, kHeight, 0, WS_POPUP));
  const void* blank = platform::ui::testing::SurfaceMemory(drawn.m_hWnd);
  ASSERT_NE(blank, nullptr);
  {
    CClientDC dc(&drawn);
    dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
  }
  EXPECT_EQ(platform::ui::testing::SurfaceMemory(drawn.m_hWnd), blank);
  EXPECT_EQ(SurfacePixel(drawn.m_hWnd, 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(drawn.m_hWnd, kWidth - 1, kHeight - 1), RGB(255, 255, 255));
  CWnd next;
  ASSERT_TRUE(uitest::CreatePopup(next, 0, 0, kWidth, kHeight, 0, WS_POPUP));
  EXPECT_EQ(SurfacePixel(next.m_hWnd, 20, 20), RGB(255, 255, 255));
  drawn.DestroyWindow();
  next.DestroyWindow();
}

}  // namespace
