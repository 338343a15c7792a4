// The smoothing: a 21 x 21 sigma filter on each colour channel. A sample v becomes the mean of
// the samples q of its window with |q - v| <= 15 (integer division), read from the unfiltered
// picture, the window wrapping around the picture's edges.
//
// Two exact ways, chosen pixel by pixel:
// - Where every sample of the window lies within 15 of v, the result is the window's mean,
//   worked out for a whole row at once from running column sums. A pixel qualifies when the
//   smallest and largest sample around its 8 x 8 tile (a 28 x 28 area holding the window of
//   every pixel of the tile) are within 15 of it. Smooth pictures take this way almost
//   everywhere.
// - Elsewhere the window's histogram answers: a histogram of 21 samples per column, moved down
//   a row by taking one sample out and putting one in, and the window's histogram, the sum of
//   21 column histograms, moved along the row by adding one column and taking one away. Only
//   the 16-value pieces of the window's histogram that a pixel asks about are brought up to
//   date, so a calm stretch touches two or three pieces instead of all sixteen. Columns are
//   brought down to the current row only where a pixel needs them.
//
// The picture is first copied, channel by channel, into a plane with a 10-sample border of
// wrapped samples on every side, so that no window needs index arithmetic.
// The inner loops are written for the compiler to vectorise; -O2 alone leaves most of them scalar.
#pragma GCC optimize("O3")
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "media/src/VideoEffects.h"

namespace tramino {
namespace {

constexpr int kRadius = 10;
constexpr int kSide = 2 * kRadius + 1;    // 21 samples a window side
constexpr int kWindow = kSide * kSide;    // 441
constexpr int kRange = 15;
constexpr int kTile = 8;
constexpr int kBins = 256;
constexpr int kPiece = 16;                // bins in a piece of the window's histogram
constexpr int kPieces = kBins / kPiece;
constexpr int kPad = 32;                  // empty bins on each side of the window's histogram

// floor(d / 441) = (d * kMeanFactor) >> 24 for every d the flat way meets (d <= 441 * 30).
constexpr std::uint16_t kMeanFactor = 38044;
constexpr bool MeanFactorHolds() {
  for (std::uint32_t d = 0; d <= static_cast<std::uint32_t>(kWindow) * 2 * kRange; ++d) {
    if (((d * kMeanFactor) >> 24) != d / kWindow) return false;
  }
  return true;
}
static_assert(MeanFactorHolds());

struct SmoothScratch {
  std::vector<std::uint8_t> plane;       // one channel with its wrapped border
  std::vector<std::uint16_t> columnSum;  // sums of the 21 samples of every border column
  std::vector<std::uint16_t> sum2, sum4, sum8, sum16;
  std::vector<std::uint8_t> lowest, highest;  // per border column over a tile row's rows
  std::vector<std::uint8_t> tileLow, tileHigh;  // per pixel of the row: its tile's bounds
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> slow;         // 1 where the histogram must answer
  std::vector<std::uint8_t> columnHist;   // kBins counts per border column
  std::vector<int> columnRow;             // the output row each column histogram is for
  alignas(16) std::int16_t window[kPad + kBins + kPad];
  int pieceAt[kPieces];                   // the x each piece of `window` is for, -1: none
};

// Copies channel c of the picture into s.plane with the wrapped border.
void FillPlane(SmoothScratch& s, const std::uint8_t* bgr, int w, int h, int c) {
  const int pw = w + 2 * kRadius;
  const int ph = h + 2 * kRadius;
  s.plane.resize(static_cast<std::size_t>(pw) * ph);
  std::vector<int> fromX(static_cast<std::size_t>(pw));
  for (int x = 0; x < pw; ++x) fromX[static_cast<std::size_t>(x)] = (((x - kRadius) % w) + w) % w * 3 + c;
  for (int y = 0; y < ph; ++y) {
    const std::uint8_t* row = bgr + static_cast<std::size_t>((((y - kRadius) % h) + h) % h) * w * 3;
    std::uint8_t* dst = s.plane.data() + static_cast<std::size_t>(y) * pw;
    for (int x = 0; x < pw; ++x) dst[x] = row[fromX[static_cast<std::size_t>(x)]];
  }
}

// The bounds of the samples around every tile of the tile row starting at output row r0:
// rows r0 .. r0 + 27 and columns 8X .. 8X + 27 of the plane, spread over the pixels.
void TileBounds(SmoothScratch& s, int w, int h, int r0) {
  const int pw = w + 2 * kRadius;
  const int rows = std::min(kTile, h - r0) + 2 * kRadius;
  std::uint8_t* __restrict lo = s.lowest.data();
  std::uint8_t* __restrict hi = s.highest.data();
  const std::uint8_t* first = s.plane.data() + static_cast<std::size_t>(r0) * pw;
  std::memcpy(lo, first, static_cast<std::size_t>(pw));
  std::memcpy(hi, first, static_cast<std::size_t>(pw));
  for (int y = 1; y < rows; ++y) {
    const std::uint8_t* __restrict row = first + static_cast<std::size_t>(y) * pw;
    for (int x = 0; x < pw; ++x) {
      lo[x] = std::min(lo[x], row[x]);
      hi[x] = std::max(hi[x], row[x]);
    }
  }
  for (int x0 = 0; x0 < w; x0 += kTile) {
    const int x1 = std::min(w, x0 + kTile);
    std::uint8_t a = 255, b = 0;
    for (int x = x0; x < x1 + 2 * kRadius; ++x) {
      a = std::min(a, lo[x]);
      b = std::max(b, hi[x]);
    }
    std::fill(s.tileLow.begin() + x0, s.tileLow.begin() + x1, a);
    std::fill(s.tileHigh.begin() + x0, s.tileHigh.begin() + x1, b);
  }
}

// out = the window's mean, slow = 0 where every sample of the window lies within 15 of the
// centre, judged by the bounds of its tile; slow = 1 elsewhere. The window sum is
// s16[x] + s4[x + 16] + col[x + 20] modulo 2^16.
void FlatMeans(const std::uint8_t* __restrict centre, const std::uint16_t* __restrict s16, const std::uint16_t* __restrict s4,
               const std::uint16_t* __restrict col, const std::uint8_t* __restrict tileLow,
               const std::uint8_t* __restrict tileHigh, std::uint8_t* __restrict out, std::uint8_t* __restrict slow, int w) {
  for (int x = 0; x < w; ++x) {
    const int v = centre[x];
    const std::uint16_t sum = static_cast<std::uint16_t>(s16[x] + s4[x + 16] + col[x + 20]);
    // The sum lies within 441 * 30 above 441 * max(v - 15, 0), which fixes its upper bits.
    const int base = std::max(v - kRange, 0);
    const std::uint16_t above = static_cast<std::uint16_t>(sum - static_cast<std::uint16_t>(base * kWindow));
    const std::uint16_t high = static_cast<std::uint16_t>((static_cast<std::uint32_t>(above) * kMeanFactor) >> 16);
    out[x] = static_cast<std::uint8_t>(base + (high >> 8));
    const bool flat = (tileLow[x] >= v - kRange) & (tileHigh[x] <= v + kRange);
    slow[x] = flat ? 0 : 1;
  }
}

// The flat way for output row r (plane rows r .. r + 20): s.out gets the window's mean where
// it is the answer, s.slow marks the other pixels.
void FlatRow(SmoothScratch& s, int w, int r) {
  const int pw = w + 2 * kRadius;
  const std::uint8_t* __restrict plane = s.plane.data();
  std::uint16_t* __restrict col = s.columnSum.data();
  if (r == 0) {
    std::fill(s.columnSum.begin(), s.columnSum.end(), std::uint16_t{0});
    for (int y = 0; y < kSide; ++y) {
      const std::uint8_t* __restrict row = plane + static_cast<std::size_t>(y) * pw;
      for (int x = 0; x < pw; ++x) col[x] = static_cast<std::uint16_t>(col[x] + row[x]);
    }
  } else {
    const std::uint8_t* __restrict gone = plane + static_cast<std::size_t>(r - 1) * pw;
    const std::uint8_t* __restrict come = plane + static_cast<std::size_t>(r + 2 * kRadius) * pw;
    for (int x = 0; x < pw; ++x) col[x] = static_cast<std::uint16_t>(col[x] + come[x] - gone[x]);
  }
  // Window sums by doubling, modulo 2^16.
  std::uint16_t* __restrict s2 = s.sum2.data();
  std::uint16_t* __restrict s4 = s.sum4.data();
  std::uint16_t* __restrict s8 = s.sum8.data();
  std::uint16_t* __restrict s16 = s.sum16.data();
  for (int x = 0; x + 1 < pw; ++x) s2[x] = static_cast<std::uint16_t>(col[x] + col[x + 1]);
  for (int x = 0; x + 3 < pw; ++x) s4[x] = static_cast<std::uint16_t>(s2[x] + s2[x + 2]);
  for (int x = 0; x + 7 < pw; ++x) s8[x] = static_cast<std::uint16_t>(s4[x] + s4[x + 4]);
  for (int x = 0; x + 15 < pw; ++x) s16[x] = static_cast<std::uint16_t>(s8[x] + s8[x + 8]);
  FlatMeans(plane + static_cast<std::size_t>(r + kRadius) * pw + kRadius, s16, s4, col, s.tileLow.data(), s.tileHigh.data(),
            s.out.data(), s.slow.data(), w);
}

// Brings the histograms of plane columns [c0, c1) to output row r.
void ColumnsToRow(SmoothScratch& s, int pw, int c0, int c1, int r) {
  const std::uint8_t* plane = s.plane.data();
  for (int c = c0; c < c1; ++c) {
    int& at = s.columnRow[static_cast<std::size_t>(c)];
    if (at == r) continue;
    std::uint8_t* hist = s.columnHist.data() + static_cast<std::size_t>(c) * kBins;
    if (at >= 0 && r - at < kSide) {
      for (int y = at + 1; y <= r; ++y) {
        --hist[plane[static_cast<std::size_t>(y - 1) * pw + c]];
        ++hist[plane[static_cast<std::size_t>(y + 2 * kRadius) * pw + c]];
      }
    } else {
      std::memset(hist, 0, kBins);
      for (int y = r; y < r + kSide; ++y) ++hist[plane[static_cast<std::size_t>(y) * pw + c]];
    }
    at = r;
  }
}

// Brings piece k of the window's histogram to the window whose left column is x.
void PieceTo(SmoothScratch& s, int k, int x) {
  int& at = s.pieceAt[k];
  if (at == x) return;
  std::int16_t* __restrict piece = s.window + kPad + k * kPiece;
  const std::uint8_t* hist = s.columnHist.data() + k * kPiece;
  if (at >= 0 && x - at <= kRadius) {
    for (int t = at + 1; t <= x; ++t) {
      const std::uint8_t* __restrict come = hist + static_cast<std::size_t>(t + 2 * kRadius) * kBins;
      const std::uint8_t* __restrict gone = hist + static_cast<std::size_t>(t - 1) * kBins;
      for (int b = 0; b < kPiece; ++b) piece[b] = static_cast<std::int16_t>(piece[b] + come[b] - gone[b]);
    }
  } else {
    std::int16_t sum[kPiece] = {};
    for (int c = x; c < x + kSide; ++c) {
      const std::uint8_t* __restrict h = hist + static_cast<std::size_t>(c) * kBins;
      for (int b = 0; b < kPiece; ++b) sum[b] = static_cast<std::int16_t>(sum[b] + h[b]);
    }
    std::copy(std::begin(sum), std::end(sum), piece);
  }
  at = x;
}

// Weights of the 32 bins read from v - 15 on: their distance from v - 15 for the sum, and 1 for
// the count; the 32nd bin (v + 16) lies outside the range.
struct QueryWeights {
  alignas(16) std::int16_t offset[32];
  alignas(16) std::int16_t one[32];
};
constexpr QueryWeights MakeQueryWeights() {
  QueryWeights q{};
  for (int i = 0; i < 32; ++i) {
    q.offset[i] = static_cast<std::int16_t>(i < 31 ? i : 0);
    q.one[i] = static_cast<std::int16_t>(i < 31 ? 1 : 0);
  }
  return q;
}
constexpr QueryWeights kQuery = MakeQueryWeights();

// The histogram way for output row r, pixels flagged in s.slow.
void SlowRow(SmoothScratch& s, int w, int r) {
  const int pw = w + 2 * kRadius;
  const std::uint8_t* centre = s.plane.data() + static_cast<std::size_t>(r + kRadius) * pw + kRadius;
  const std::uint8_t* slow = s.slow.data();
  int x = 0;
  while (x < w) {
    while (x < w && !slow[x]) ++x;
    if (x == w) break;
    // A stretch of pixels to answer: runs of slow pixels less than a window apart share it.
    const int a = x;
    int b = x;
    for (int gap = 0; x < w && gap <= kSide; ++x) {
      if (slow[x]) {
        b = x;
        gap = 0;
      } else {
        ++gap;
      }
    }
    ColumnsToRow(s, pw, a, b + kSide, r);
    std::fill(std::begin(s.pieceAt), std::end(s.pieceAt), -1);
    for (int p = a; p <= b; ++p) {
      if (!slow[p]) continue;
      const int v = centre[p];
      const int first = std::max(v - kRange, 0) / kPiece;
      const int last = std::min(v + kRange, kBins - 1) / kPiece;
      for (int k = first; k <= last; ++k) PieceTo(s, k, p);
      const std::int16_t* __restrict bins = s.window + kPad + v - kRange;
      int count = 0;
      int weighted = 0;
      for (int i = 0; i < 32; ++i) {
        count += bins[i] * kQuery.one[i];
        weighted += bins[i] * kQuery.offset[i];
      }
      const int sum = (v - kRange) * count + weighted;
      s.out[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(sum / count);
    }
  }
}

}  // namespace

void ApplySmoothing(std::uint8_t* bgr, int w, int h) {
  if (!bgr || w <= 0 || h <= 0) return;
  // Kept between frames: fresh megabytes every frame would cost page faults every frame.
  thread_local SmoothScratch scratch;
  SmoothScratch& s = scratch;
  const int pw = w + 2 * kRadius;
  s.columnSum.resize(static_cast<std::size_t>(pw));
  for (auto* v : {&s.sum2, &s.sum4, &s.sum8, &s.sum16}) v->resize(static_cast<std::size_t>(pw));
  s.lowest.resize(static_cast<std::size_t>(pw));
  s.highest.resize(static_cast<std::size_t>(pw));
  s.tileLow.resize(static_cast<std::size_t>(w));
  s.tileHigh.resize(static_cast<std::size_t>(w));
  s.out.resize(static_cast<std::size_t>(w));
  s.slow.resize(static_cast<std::size_t>(w));
  s.columnHist.resize(static_cast<std::size_t>(pw) * kBins);
  s.columnRow.resize(static_cast<std::size_t>(pw));
  std::fill(std::begin(s.window), std::end(s.window), std::int16_t{0});
  for (int c = 0; c < 3; ++c) {
    FillPlane(s, bgr, w, h, c);
    std::fill(s.columnRow.begin(), s.columnRow.end(), -1);
    for (int r = 0; r < h; ++r) {
      if (r % kTile == 0) TileBounds(s, w, h, r);
      FlatRow(s, w, r);
      SlowRow(s, w, r);
      std::uint8_t* dst = bgr + static_cast<std::size_t>(r) * w * 3 + c;
      for (int x = 0; x < w; ++x) dst[static_cast<std::size_t>(x) * 3] = s.out[static_cast<std::size_t>(x)];
    }
  }
}

}  // namespace tramino
