// The smoothing: a 21 x 21 sigma filter on each colour channel. A sample v becomes the mean of
// the samples q of its window with |q - v| <= 15 (integer division), read from the unfiltered
// picture, the window wrapping around the picture's edges.
//
// Two exact ways, chosen pixel by pixel:
// - Where every sample of the window lies within 15 of v, the result is the window's mean,
//   worked out for a whole row at once from running column sums. A pixel qualifies when the
//   smallest and largest sample of its window's columns over the 28 rows that the windows of
//   its group of 8 rows reach are within 15 of it. Smooth pictures take this way almost
//   everywhere.
// - Elsewhere the window's histogram answers: a histogram of 21 samples per column, moved down
//   a row by taking one sample out and putting one in, and the window's histogram, the sum of
//   21 column histograms, moved along the row by adding one column and taking one away. Only
//   the 16-value pieces of the window's histogram that a pixel asks about are brought up to
//   date, so a calm stretch touches two or three pieces instead of all sixteen; a busy one
//   slides them all. Columns are brought down to the current row only where a pixel needs them.
//
// Both ways work on the picture as it is laid out, three channels interleaved: a byte's
// neighbours in its channel lie 3 bytes apart. The picture is first copied with a border of 10
// wrapped pixels on every side, so that no window needs index arithmetic and the filtered
// bytes can go straight back into the picture.
//
// Rows are independent of each other given the copy, so the picture is cut into bands of rows
// that the engine's worker threads share; a band starts its running sums and column
// histograms afresh at its first row.
// The inner loops are written for the compiler to vectorise; -O2 alone leaves most of them
// scalar. The whole band is compiled twice, for the x86-64 baseline (SSE2) and for AVX2, and
// the processor picks at run time.
#pragma GCC optimize("O3")
#include "media/src/SmoothingEffect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <immintrin.h>

#include "media/src/BandWorkers.h"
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

// What one thread keeps for the bands it works on.
struct SmoothScratch {
  const std::uint8_t* plane = nullptr;   // the picture with its wrapped border, shared
  std::vector<std::uint16_t> columnSum;  // sums of the 21 samples of every byte column
  std::vector<std::uint16_t> sum7;       // sums of 7 neighbouring columns of a channel
  std::vector<std::uint8_t> lowest, highest;    // per byte column over a tile row's rows
  std::vector<std::uint8_t> tileLow, tileHigh;  // per byte of the row: its window's bounds
  std::vector<std::uint8_t> slow;               // 1 where the histogram must answer
  // Column histograms: counts of the 21 samples of a channel's pixel column, stored piece by
  // piece ([channel][piece][pixel column][16 bins]) so that sliding a piece along a row reads
  // consecutive memory.
  std::vector<std::uint8_t> columnHist;
  std::vector<int> columnRow;                   // [channel][pixel column]: the output row it is for
  std::vector<int> slowPixels[3];               // per channel, the pixels of the row to answer
  alignas(16) std::int16_t window[kPad + kBins + kPad];
  int pieceAt[kPieces];                         // the x each piece of `window` is for, -1: none
};

// Copies the picture into plane with the wrapped border.
void FillPlane(std::vector<std::uint8_t>& plane, const std::uint8_t* bgr, int w, int h) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  const std::size_t planeRow = rowBytes + 6 * kRadius;
  plane.resize(planeRow * static_cast<std::size_t>(h + 2 * kRadius));
  for (int y = 0; y < h + 2 * kRadius; ++y) {
    const std::uint8_t* row = bgr + static_cast<std::size_t>((((y - kRadius) % h) + h) % h) * rowBytes;
    std::uint8_t* dst = plane.data() + static_cast<std::size_t>(y) * planeRow;
    for (int x = 0; x < kRadius; ++x) {
      std::memcpy(dst + 3 * x, row + static_cast<std::size_t>((((x - kRadius) % w) + w) % w) * 3, 3);
      std::memcpy(dst + 3 * (kRadius + w + x), row + static_cast<std::size_t>(x % w) * 3, 3);
    }
    std::memcpy(dst + 3 * kRadius, row, rowBytes);
  }
}

// Bounds of the samples of every window of the 8 output rows from r0 on, per byte: over the
// window's 21 pixels of a row and over the 28 rows that the 8 windows reach together.
void TileBounds(SmoothScratch& s, int w, int h, int r0) {
  const std::size_t planeRow = static_cast<std::size_t>(w + 2 * kRadius) * 3;
  const int rows = std::min(kTile, h - r0) + 2 * kRadius;
  std::uint8_t* __restrict lo = s.lowest.data();
  std::uint8_t* __restrict hi = s.highest.data();
  const std::uint8_t* first = s.plane + static_cast<std::size_t>(r0) * planeRow;
  std::memcpy(lo, first, planeRow);
  std::memcpy(hi, first, planeRow);
  for (int y = 1; y < rows; ++y) {
    const std::uint8_t* __restrict row = first + static_cast<std::size_t>(y) * planeRow;
    for (std::size_t j = 0; j < planeRow; ++j) {
      lo[j] = std::min(lo[j], row[j]);
      hi[j] = std::max(hi[j], row[j]);
    }
  }
  // Then across the 21 pixels of each window by doubling (a pixel's neighbour in its channel
  // is 3 bytes on): 16 pixels, and 16 from the sixth on; bounds do not mind the overlap.
  for (int step = 3; step <= 24; step *= 2) {
    for (std::size_t j = 0; j + step < planeRow; ++j) {
      lo[j] = std::min(lo[j], lo[j + step]);
      hi[j] = std::max(hi[j], hi[j + step]);
    }
  }
  std::uint8_t* __restrict low = s.tileLow.data();
  std::uint8_t* __restrict high = s.tileHigh.data();
  for (std::size_t j = 0; j < static_cast<std::size_t>(w) * 3; ++j) {
    low[j] = std::min(lo[j], lo[j + 15]);
    high[j] = std::max(hi[j], hi[j + 15]);
  }
}

// out = the window's mean, slow = 0 where every sample of the window lies within 15 of the
// centre, judged by the bounds of its window; slow = 1 elsewhere. The window sum is
// s7[j] + s7[j + 21] + s7[j + 42] modulo 2^16.
void FlatMeans(const std::uint8_t* __restrict centre, const std::uint16_t* __restrict s7, const std::uint8_t* __restrict tileLow,
               const std::uint8_t* __restrict tileHigh, std::uint8_t* __restrict out, std::uint8_t* __restrict slow,
               std::size_t bytes) {
  for (std::size_t j = 0; j < bytes; ++j) {
    const std::uint8_t v = centre[j];
    const std::uint16_t sum = static_cast<std::uint16_t>(s7[j] + s7[j + 21] + s7[j + 42]);
    // Where the way applies the sum lies within 441 * 30 above 441 * (v - 15), which fixes
    // its upper bits, and the mean is v - 15 plus a 441st of the excess.
    const std::uint16_t above = static_cast<std::uint16_t>(sum - static_cast<std::uint16_t>(v * kWindow) + kWindow * kRange);
    const std::uint16_t high = static_cast<std::uint16_t>((static_cast<std::uint32_t>(above) * kMeanFactor) >> 16);
    out[j] = static_cast<std::uint8_t>(v - kRange + (high >> 8));
    // The window holds v itself, so neither distance is negative.
    const std::uint8_t below = static_cast<std::uint8_t>(v - tileLow[j]);
    const std::uint8_t over = static_cast<std::uint8_t>(tileHigh[j] - v);
    slow[j] = static_cast<std::uint8_t>(std::max(below, over) > kRange);
  }
}

// The flat way for output row r (plane rows r .. r + 20), written to out; the column sums
// start afresh at a band's first row.
void FlatRow(SmoothScratch& s, int w, int r, bool first, std::uint8_t* out) {
  const std::size_t planeRow = static_cast<std::size_t>(w + 2 * kRadius) * 3;
  const std::uint8_t* __restrict plane = s.plane;
  std::uint16_t* __restrict col = s.columnSum.data();
  if (first) {
    const std::uint8_t* __restrict top = plane + static_cast<std::size_t>(r) * planeRow;
    std::fill(s.columnSum.begin(), s.columnSum.end(), std::uint16_t{0});
    for (int y = 0; y < kSide; ++y) {
      const std::uint8_t* __restrict row = top + static_cast<std::size_t>(y) * planeRow;
      for (std::size_t j = 0; j < planeRow; ++j) col[j] = static_cast<std::uint16_t>(col[j] + row[j]);
    }
  } else {
    const std::uint8_t* __restrict gone = plane + static_cast<std::size_t>(r - 1) * planeRow;
    const std::uint8_t* __restrict come = plane + static_cast<std::size_t>(r + 2 * kRadius) * planeRow;
    for (std::size_t j = 0; j < planeRow; ++j) col[j] = static_cast<std::uint16_t>(col[j] + come[j] - gone[j]);
  }
  // Window sums modulo 2^16, seven columns and then three sevens; a channel's next pixel is 3
  // bytes on.
  std::uint16_t* __restrict s7 = s.sum7.data();
  for (std::size_t j = 0; j + 18 < planeRow; ++j) {
    s7[j] = static_cast<std::uint16_t>(col[j] + col[j + 3] + col[j + 6] + col[j + 9] + col[j + 12] + col[j + 15] + col[j + 18]);
  }
  FlatMeans(plane + static_cast<std::size_t>(r + kRadius) * planeRow + 3 * kRadius, s7, s.tileLow.data(),
            s.tileHigh.data(), out, s.slow.data(), static_cast<std::size_t>(w) * 3);
}

std::uint8_t* PieceColumns(SmoothScratch& s, int pw, int c, int k) {
  return s.columnHist.data() + (static_cast<std::size_t>(c) * kPieces + static_cast<std::size_t>(k)) * pw * kPiece;
}

// Brings the histograms of channel c's pixel columns [px0, px1) to output row r.
void ColumnsToRow(SmoothScratch& s, int w, int c, int px0, int px1, int r) {
  const int pw = w + 2 * kRadius;
  const std::size_t planeRow = static_cast<std::size_t>(pw) * 3;
  const std::uint8_t* plane = s.plane + c;
  std::uint8_t* hist = PieceColumns(s, pw, c, 0);
  const std::size_t pieceStride = static_cast<std::size_t>(pw) * kPiece;
  auto bin = [&](int px, int q) -> std::uint8_t& {
    return hist[static_cast<std::size_t>(q >> 4) * pieceStride + static_cast<std::size_t>(px) * kPiece + (q & 15)];
  };
  for (int px = px0; px < px1; ++px) {
    int& at = s.columnRow[static_cast<std::size_t>(c) * pw + px];
    if (at == r) continue;
    const std::uint8_t* column = plane + static_cast<std::size_t>(px) * 3;
    if (at >= 0 && r - at < kSide) {
      for (int y = at + 1; y <= r; ++y) {
        --bin(px, column[static_cast<std::size_t>(y - 1) * planeRow]);
        ++bin(px, column[static_cast<std::size_t>(y + 2 * kRadius) * planeRow]);
      }
    } else {
      for (int k = 0; k < kPieces; ++k) std::memset(&bin(px, k * kPiece), 0, kPiece);
      for (int y = r; y < r + kSide; ++y) ++bin(px, column[static_cast<std::size_t>(y) * planeRow]);
    }
    at = r;
  }
}

// piece += the columns that enter minus those that leave as the window's left pixel moves from
// `from` to `to`; columns holds one 16-bin piece per pixel column.
void SlidePiece(std::int16_t* __restrict piece, const std::uint8_t* __restrict columns, int from, int to) {
  std::int16_t acc[kPiece];
  std::memcpy(acc, piece, sizeof acc);
  for (int t = from + 1; t <= to; ++t) {
    const std::uint8_t* come = columns + static_cast<std::size_t>(t + 2 * kRadius) * kPiece;
    const std::uint8_t* gone = columns + static_cast<std::size_t>(t - 1) * kPiece;
    for (int b = 0; b < kPiece; ++b) acc[b] = static_cast<std::int16_t>(acc[b] + come[b] - gone[b]);
  }
  std::memcpy(piece, acc, sizeof acc);
}

// piece = the sum of the 21 columns from pixel x on.
void SumPiece(std::int16_t* __restrict piece, const std::uint8_t* __restrict columns, int x) {
  std::int16_t acc[kPiece] = {};
  for (int px = x; px < x + kSide; ++px) {
    const std::uint8_t* h = columns + static_cast<std::size_t>(px) * kPiece;
    for (int b = 0; b < kPiece; ++b) acc[b] = static_cast<std::int16_t>(acc[b] + h[b]);
  }
  std::memcpy(piece, acc, sizeof acc);
}

// Moves every piece of the window's histogram (window) on to the window whose left pixel is x,
// from x - 1; columns holds the pieces of every pixel column, piece by piece, pieceStride apart.
void SlideAll(std::int16_t* __restrict window, const std::uint8_t* __restrict columns, std::size_t pieceStride, int x) {
  for (int k = 0; k < kPieces; ++k) {
    const std::uint8_t* come = columns + k * pieceStride + static_cast<std::size_t>(x + 2 * kRadius) * kPiece;
    const std::uint8_t* gone = columns + k * pieceStride + static_cast<std::size_t>(x - 1) * kPiece;
    std::int16_t* piece = window + k * kPiece;
    for (int b = 0; b < kPiece; ++b) piece[b] = static_cast<std::int16_t>(piece[b] + come[b] - gone[b]);
  }
}

// The three above in AVX2, where a 16-bin piece is one register.
#pragma GCC push_options
#pragma GCC target("avx2")

__m256i LoadPiece(const std::uint8_t* bins) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bins)));
}

// come - gone of 16 bins, widened. Both counts lie in 0..21, so their difference fits a signed
// byte exactly: one widening instead of two, for the same sums.
__m256i PieceChange(const std::uint8_t* come, const std::uint8_t* gone) {
  const __m128i difference = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(come)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(gone)));
  return _mm256_cvtepi8_epi16(difference);
}

void SlidePieceAvx2(std::int16_t* piece, const std::uint8_t* columns, int from, int to) {
  __m256i acc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(piece));
  for (int t = from + 1; t <= to; ++t) {
    acc = _mm256_add_epi16(acc, PieceChange(columns + static_cast<std::size_t>(t + 2 * kRadius) * kPiece,
                                            columns + static_cast<std::size_t>(t - 1) * kPiece));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(piece), acc);
}

void SumPieceAvx2(std::int16_t* piece, const std::uint8_t* columns, int x) {
  __m256i acc = _mm256_setzero_si256();
  for (int px = x; px < x + kSide; ++px) acc = _mm256_add_epi16(acc, LoadPiece(columns + static_cast<std::size_t>(px) * kPiece));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(piece), acc);
}

void SlideAllAvx2(std::int16_t* window, const std::uint8_t* columns, std::size_t pieceStride, int x) {
  const std::uint8_t* come = columns + static_cast<std::size_t>(x + 2 * kRadius) * kPiece;
  const std::uint8_t* gone = columns + static_cast<std::size_t>(x - 1) * kPiece;
  for (int k = 0; k < kPieces; ++k) {
    __m256i* piece = reinterpret_cast<__m256i*>(window + k * kPiece);
    const __m256i moved = PieceChange(come + k * pieceStride, gone + k * pieceStride);
    _mm256_storeu_si256(piece, _mm256_add_epi16(_mm256_loadu_si256(piece), moved));
  }
}

#pragma GCC pop_options

enum class Isa { Baseline, Avx2 };

// Brings piece k of the window's histogram of channel c to the window whose left pixel is x;
// returns the number of columns it had to read.
template <Isa kIsa>
int PieceTo(SmoothScratch& s, int pw, int c, int k, int x) {
  int& at = s.pieceAt[k];
  if (at == x) return 0;
  std::int16_t* piece = s.window + kPad + k * kPiece;
  const std::uint8_t* columns = PieceColumns(s, pw, c, k);
  const int read = at >= 0 && x - at <= kRadius ? 2 * (x - at) : kSide;
  if constexpr (kIsa == Isa::Avx2) {
    if (read < kSide) SlidePieceAvx2(piece, columns, at, x);
    else SumPieceAvx2(piece, columns, x);
  } else {
    if (read < kSide) SlidePiece(piece, columns, at, x);
    else SumPiece(piece, columns, x);
  }
  at = x;
  return read;
}

// Weights of the 32 bins read from v - 15 on: their distance from v - 15 for the sum, and 1 for
// the count; the 32nd bin (v + 16) lies outside the range.
struct QueryWeights {
  alignas(32) std::int16_t offset[32];
  alignas(32) std::int16_t one[32];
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

// n / d = (n * of[d]) >> 32 for the sums (below 2^17) and counts (1 to 441) of a window: of[d]
// exceeds 2^32 / d by e < d, and n * e < 2^32 keeps the error below the next multiple.
struct Reciprocals {
  std::uint64_t of[kWindow + 1];
};
constexpr Reciprocals MakeReciprocals() {
  Reciprocals r{};
  for (std::uint64_t d = 1; d <= kWindow; ++d) r.of[d] = ((std::uint64_t{1} << 32) + d - 1) / d;
  return r;
}
constexpr Reciprocals kReciprocal = MakeReciprocals();

struct Answer {
  int count;     // samples within the range
  int weighted;  // the sum of their distances from v - 15
};

Answer Query(const std::int16_t* __restrict bins) {
  Answer a{0, 0};
  for (int q = 0; q < 32; ++q) {
    a.count += bins[q] * kQuery.one[q];
    a.weighted += bins[q] * kQuery.offset[q];
  }
  return a;
}

#pragma GCC push_options
#pragma GCC target("avx2")
Answer QueryAvx2(const std::int16_t* bins) {
  const __m256i* weights = reinterpret_cast<const __m256i*>(&kQuery);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bins));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bins + 16));
  const __m256i count = _mm256_add_epi32(_mm256_madd_epi16(low, _mm256_load_si256(weights + 2)),
                                         _mm256_madd_epi16(high, _mm256_load_si256(weights + 3)));
  const __m256i weighted = _mm256_add_epi32(_mm256_madd_epi16(low, _mm256_load_si256(weights)),
                                            _mm256_madd_epi16(high, _mm256_load_si256(weights + 1)));
  // Pairs of both, then fours, then the two halves: count, weighted, count, weighted.
  __m256i both = _mm256_hadd_epi32(count, weighted);
  both = _mm256_hadd_epi32(both, both);
  const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
  return Answer{_mm_cvtsi128_si32(sums), _mm_extract_epi32(sums, 1)};
}
#pragma GCC pop_options

// The histogram way for the pixels of channel c of output row r listed in s.slowPixels[c],
// written to out.
template <Isa kIsa>
void SlowRow(SmoothScratch& s, int w, int r, int c, std::uint8_t* out) {
  const int pw = w + 2 * kRadius;
  const std::uint8_t* centre = s.plane + (static_cast<std::size_t>(r + kRadius) * pw + kRadius) * 3 + c;
  const std::vector<int>& pixels = s.slowPixels[c];
  std::size_t i = 0;
  while (i < pixels.size()) {
    // A stretch of pixels to answer: pixels less than a window apart share it.
    std::size_t end = i + 1;
    while (end < pixels.size() && pixels[end] - pixels[end - 1] <= kSide) ++end;
    const int a = pixels[i];
    const int b = pixels[end - 1];
    ColumnsToRow(s, w, c, a, b + kSide, r);
    std::fill(std::begin(s.pieceAt), std::end(s.pieceAt), -1);
    // In a busy stretch the pieces that pixels ask for jump about, and catching each of them
    // up, with its branches, costs more than sliding all sixteen one pixel at a time: once the
    // catching up has read half the columns that sliding all would have, the rest of the
    // stretch slides them all.
    bool all = false;
    int read = 0;
    for (const std::size_t start = i; i < end; ++i) {
      const int p = pixels[i];
      if (!all && i - start >= 16 && read > kPieces * (p - a)) {
        for (int k = 0; k < kPieces; ++k) PieceTo<kIsa>(s, pw, c, k, p);
        all = true;
      }
      if (all) {
        std::int16_t* window = s.window + kPad;
        const std::uint8_t* columns = PieceColumns(s, pw, c, 0);
        const std::size_t pieceStride = static_cast<std::size_t>(pw) * kPiece;
        for (int x = s.pieceAt[0] + 1; x <= p; ++x) {
          if constexpr (kIsa == Isa::Avx2) SlideAllAvx2(window, columns, pieceStride, x);
          else SlideAll(window, columns, pieceStride, x);
        }
        std::fill(std::begin(s.pieceAt), std::end(s.pieceAt), p);
      }
      const int v = centre[3 * p];
      const int first = std::max(v - kRange, 0) / kPiece;
      const int last = std::min(v + kRange, kBins - 1) / kPiece;
      for (int k = first; k <= last; ++k) read += PieceTo<kIsa>(s, pw, c, k, p);
      const std::int16_t* bins = s.window + kPad + v - kRange;
      Answer a;
      if constexpr (kIsa == Isa::Avx2) a = QueryAvx2(bins);
      else a = Query(bins);
      const int sum = (v - kRange) * a.count + a.weighted;
      out[3 * p + c] = static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum) * kReciprocal.of[a.count]) >> 32);
    }
  }
}

// Lists the pixels flagged in s.slow channel by channel; false when there are none.
bool ListSlow(SmoothScratch& s, std::size_t bytes) {
  for (auto& list : s.slowPixels) list.clear();
  const std::uint8_t* slow = s.slow.data();
  bool any = false;
  for (std::size_t j0 = 0; j0 < bytes; j0 += 8) {
    const std::size_t j1 = std::min(bytes, j0 + 8);
    std::uint64_t word = 0;
    if (j1 - j0 == 8) std::memcpy(&word, slow + j0, 8);
    else word = 1;
    if (word == 0) continue;
    for (std::size_t j = j0; j < j1; ++j) {
      if (slow[j]) {
        s.slowPixels[j % 3].push_back(static_cast<int>(j / 3));
        any = true;
      }
    }
  }
  return any;
}

SmoothScratch& ThreadScratch() {
  // Kept between frames: fresh megabytes every frame would cost page faults every frame.
  thread_local SmoothScratch scratch;
  return scratch;
}

// Output rows [r0, r1) of the picture from the copy in plane.
template <Isa kIsa>
void SmoothBand(const std::uint8_t* plane, std::uint8_t* bgr, int w, int h, int r0, int r1) {
  SmoothScratch& s = ThreadScratch();
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  const std::size_t planeRow = rowBytes + 6 * kRadius;
  s.plane = plane;
  s.columnSum.resize(planeRow);
  s.sum7.resize(planeRow);
  s.lowest.resize(planeRow);
  s.highest.resize(planeRow);
  s.tileLow.resize(rowBytes);
  s.tileHigh.resize(rowBytes);
  s.slow.resize(rowBytes);
  s.columnHist.resize(planeRow * kBins);
  s.columnRow.assign(planeRow, -1);
  for (auto& list : s.slowPixels) list.reserve(static_cast<std::size_t>(w));
  std::fill(std::begin(s.window), std::end(s.window), std::int16_t{0});
  // Every byte is read from the copy, so the results can go straight into the picture.
  for (int r = r0; r < r1; ++r) {
    std::uint8_t* out = bgr + static_cast<std::size_t>(r) * rowBytes;
    if ((r - r0) % kTile == 0) TileBounds(s, w, h, r);
    FlatRow(s, w, r, r == r0, out);
    if (!ListSlow(s, rowBytes)) continue;
    for (int c = 0; c < 3; ++c) SlowRow<kIsa>(s, w, r, c, out);
  }
}

// The band in the two instruction sets; flatten makes each a whole copy of the work, so that
// the AVX2 one is AVX2 through and through.
__attribute__((flatten)) void SmoothBandBaseline(const std::uint8_t* plane, std::uint8_t* bgr, int w, int h, int r0, int r1) {
  SmoothBand<Isa::Baseline>(plane, bgr, w, h, r0, r1);
}
__attribute__((target("avx2"), flatten)) void SmoothBandAvx2(const std::uint8_t* plane, std::uint8_t* bgr, int w, int h, int r0,
                                                             int r1) {
  SmoothBand<Isa::Avx2>(plane, bgr, w, h, r0, r1);
}

}  // namespace

bool SmoothingHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

void ApplySmoothing(std::uint8_t* bgr, int w, int h) { ApplySmoothing(bgr, w, h, SmoothingWay{}); }

void ApplySmoothing(std::uint8_t* bgr, int w, int h, const SmoothingWay& way) {
  if (!bgr || w <= 0 || h <= 0) return;
  thread_local std::vector<std::uint8_t> plane;
  FillPlane(plane, bgr, w, h);
  CBandWorkers& workers = CBandWorkers::Engine();
  const int threads = way.threads > 0 ? std::min(way.threads, workers.Threads()) : workers.Threads();
  // Three bands a thread even out pictures that are busy in places; whole tiles keep the
  // bands' bounds the same as one pass would work out.
  int bandRows = way.bandRows;
  if (bandRows <= 0) bandRows = threads == 1 ? h : ((h + 3 * threads - 1) / (3 * threads) + kTile - 1) / kTile * kTile;
  const int bands = (h + bandRows - 1) / bandRows;
  const bool avx2 = way.isa == SmoothingWay::Isa::Best && SmoothingHasAvx2();
  const std::uint8_t* copy = plane.data();
  workers.Run(bands, [&](int band) {
    const int r0 = band * bandRows;
    const int r1 = std::min(h, r0 + bandRows);
    if (avx2) SmoothBandAvx2(copy, bgr, w, h, r0, r1);
    else SmoothBandBaseline(copy, bgr, w, h, r0, r1);
  }, threads);
}

}  // namespace tramino
