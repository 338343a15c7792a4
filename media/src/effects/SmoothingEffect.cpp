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
//   date, so a short stretch touches two or three pieces instead of all sixteen; a long one
//   slides them all, adding the columns' changes up as bytes for a few pixels before widening
//   them into the counts. Columns are brought down to the current row only where a pixel needs
//   them.
//   The histograms of a whole row of columns take 1.5 MB, more than a core's cache, so the
//   histogram way answers a tile of 8 rows strip by strip of 256 columns: a strip's columns
//   stay in the cache for the tile's rows instead of streaming through it once a row.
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
#include "media/src/effects/SmoothingEffect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include <immintrin.h>

#include "media/src/effects/BandWorkers.h"
#include "media/src/effects/VideoEffects.h"

// The AVX2 code carries its target on each function, which both compilers take; it only runs
// where the processor has AVX2.
#define VELMAR_AVX2 __attribute__((target("avx2")))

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
constexpr int kStrip = 256;               // pixels of a row the column histograms are kept for at a time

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
  // Column histograms: counts of the 21 samples of a channel's pixel column, all 256 bins of a
  // column together ([channel][pixel column][bin]), so that a strip of columns is one block
  // of memory that stays in the cache while the rows of a tile are answered.
  std::vector<std::uint8_t> columnHist;
  std::vector<int> columnRow;                   // [channel][pixel column]: the output row it is for
  // Per row of the tile and channel, the pixels to answer: the first slowCount of slowPixels.
  std::vector<int> slowPixels[kTile][3];
  std::size_t slowCount[kTile][3] = {};
  alignas(32) std::int16_t window[kPad + kBins + kPad];
  alignas(32) std::int8_t change[kPad + kBins + kPad];  // see RunAllAvx2; 0 outside the bins
  int pieceAt[kPieces];                         // the x each piece of `window` is for, -1: none
};
// Copies rows [y0, y1) of the picture with its wrapped border into plane (row y of plane is
// picture row y - 10, wrapped).
void FillPlaneRows(std::uint8_t* plane, const std::uint8_t* bgr, int w, int h, int y0, int y1) {
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  const std::size_t planeRow = rowBytes + 6 * kRadius;
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* row = bgr + static_cast<std::size_t>((((y - kRadius) % h) + h) % h) * rowBytes;
    std::uint8_t* dst = plane + static_cast<std::size_t>(y) * planeRow;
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

// The column histograms of channel c: column px's 256 bins start at px * kBins.
std::uint8_t* ChannelColumns(SmoothScratch& s, int pw, int c) {
  return s.columnHist.data() + static_cast<std::size_t>(c) * pw * kBins;
}

// Brings the histograms of channel c's pixel columns [px0, px1) to output row r. A column may
// be ahead of r: the strip before this one took the columns the two share down the whole tile.
void ColumnsToRow(SmoothScratch& s, int w, int c, int px0, int px1, int r) {
  const int pw = w + 2 * kRadius;
  const std::size_t planeRow = static_cast<std::size_t>(pw) * 3;
  const std::uint8_t* plane = s.plane + c;
  std::uint8_t* hist = ChannelColumns(s, pw, c);
  int* rowOf = s.columnRow.data() + static_cast<std::size_t>(c) * pw;
  for (int px = px0; px < px1; ++px) {
    const int at = rowOf[px];
    if (at == r) continue;
    const std::uint8_t* column = plane + static_cast<std::size_t>(px) * 3;
    std::uint8_t* bins = hist + static_cast<std::size_t>(px) * kBins;
    if (at >= 0 && at < r && r - at < kSide) {
      for (int y = at + 1; y <= r; ++y) {
        --bins[column[static_cast<std::size_t>(y - 1) * planeRow]];
        ++bins[column[static_cast<std::size_t>(y + 2 * kRadius) * planeRow]];
      }
    } else if (at > r && at - r < kSide) {
      for (int y = at; y > r; --y) {
        --bins[column[static_cast<std::size_t>(y + 2 * kRadius) * planeRow]];
        ++bins[column[static_cast<std::size_t>(y - 1) * planeRow]];
      }
    } else {
      std::memset(bins, 0, kBins);
      for (int y = r; y < r + kSide; ++y) ++bins[column[static_cast<std::size_t>(y) * planeRow]];
    }
    rowOf[px] = r;
  }
}

// piece += the columns that enter minus those that leave as the window's left pixel moves from
// `from` to `to`; columns points at the piece's bins of pixel column 0.
void SlidePiece(std::int16_t* __restrict piece, const std::uint8_t* __restrict columns, int from, int to) {
  std::int16_t acc[kPiece];
  std::memcpy(acc, piece, sizeof acc);
  for (int t = from + 1; t <= to; ++t) {
    const std::uint8_t* come = columns + static_cast<std::size_t>(t + 2 * kRadius) * kBins;
    const std::uint8_t* gone = columns + static_cast<std::size_t>(t - 1) * kBins;
    for (int b = 0; b < kPiece; ++b) acc[b] = static_cast<std::int16_t>(acc[b] + come[b] - gone[b]);
  }
  std::memcpy(piece, acc, sizeof acc);
}

// piece = the sum of the 21 columns from pixel x on.
void SumPiece(std::int16_t* __restrict piece, const std::uint8_t* __restrict columns, int x) {
  std::int16_t acc[kPiece] = {};
  for (int px = x; px < x + kSide; ++px) {
    const std::uint8_t* h = columns + static_cast<std::size_t>(px) * kBins;
    for (int b = 0; b < kPiece; ++b) acc[b] = static_cast<std::int16_t>(acc[b] + h[b]);
  }
  std::memcpy(piece, acc, sizeof acc);
}

// The two above in AVX2, where a 16-bin piece is one register.

VELMAR_AVX2 __m256i LoadPiece(const std::uint8_t* bins) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bins)));
}

// come - gone of 16 bins, widened. Both counts lie in 0..21, so their difference fits a signed
// byte exactly: one widening instead of two, for the same sums.
VELMAR_AVX2 __m256i PieceChange(const std::uint8_t* come, const std::uint8_t* gone) {
  const __m128i difference = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(come)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(gone)));
  return _mm256_cvtepi8_epi16(difference);
}

VELMAR_AVX2 void SlidePieceAvx2(std::int16_t* piece, const std::uint8_t* columns, int from, int to) {
  __m256i acc = _mm256_load_si256(reinterpret_cast<const __m256i*>(piece));
  for (int t = from + 1; t <= to; ++t) {
    acc = _mm256_add_epi16(acc, PieceChange(columns + static_cast<std::size_t>(t + 2 * kRadius) * kBins,
                                            columns + static_cast<std::size_t>(t - 1) * kBins));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(piece), acc);
}

VELMAR_AVX2 void SumPieceAvx2(std::int16_t* piece, const std::uint8_t* columns, int x) {
  __m256i acc = _mm256_setzero_si256();
  for (int px = x; px < x + kSide; ++px) acc = _mm256_add_epi16(acc, LoadPiece(columns + static_cast<std::size_t>(px) * kBins));
  _mm256_store_si256(reinterpret_cast<__m256i*>(piece), acc);
}

enum class Isa { Baseline, Avx2 };

// Brings piece k of the window's histogram to the window whose left pixel is x; columns are
// the channel's column histograms. Sliding reads two columns a step, so past half a window
// the piece is summed afresh.
template <Isa kIsa>
void PieceTo(SmoothScratch& s, const std::uint8_t* columns, int k, int x) {
  int& at = s.pieceAt[k];
  if (at == x) return;
  std::int16_t* piece = s.window + kPad + k * kPiece;
  const std::uint8_t* bins = columns + k * kPiece;
  const bool slide = at >= 0 && x - at <= kRadius;
  if constexpr (kIsa == Isa::Avx2) {
    if (slide) SlidePieceAvx2(piece, bins, at, x);
    else SumPieceAvx2(piece, bins, x);
  } else {
    if (slide) SlidePiece(piece, bins, at, x);
    else SumPiece(piece, bins, x);
  }
  at = x;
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

// The same weights over the three whole pieces that hold bins v - 15 .. v + 15, for each place
// of v - 15 in its piece. Reading whole pieces, as the slides wrote them, lets the processor
// hand the stored values straight on instead of waiting for them to reach the cache.
struct PieceWeights {
  alignas(32) std::int16_t offset[kPiece][3 * kPiece];
  alignas(32) std::int16_t one[kPiece][3 * kPiece];
};
constexpr PieceWeights MakePieceWeights() {
  PieceWeights q{};
  for (int at = 0; at < kPiece; ++at) {
    for (int i = 0; i < 3 * kPiece; ++i) {
      const bool in = i >= at && i <= at + 2 * kRange;
      q.offset[at][i] = static_cast<std::int16_t>(in ? i - at : 0);
      q.one[at][i] = static_cast<std::int16_t>(in ? 1 : 0);
    }
  }
  return q;
}
constexpr PieceWeights kPieceQuery = MakePieceWeights();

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

// The mean of the samples within the range of v.
std::uint8_t AnswerByte(const Answer& a, int v) {
  const int sum = (v - kRange) * a.count + a.weighted;
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(sum) * kReciprocal.of[a.count]) >> 32);
}

Answer Query(const std::int16_t* __restrict bins) {
  Answer a{0, 0};
  for (int q = 0; q < 32; ++q) {
    a.count += bins[q] * kQuery.one[q];
    a.weighted += bins[q] * kQuery.offset[q];
  }
  return a;
}

// window: the padded histogram; v: the centre sample.
// The answer for centre v from the padded histogram window, plus change (the pending byte
// changes of RunAllAvx2, laid out like window) where given.
VELMAR_AVX2 Answer QueryAvx2(const std::int16_t* window, const std::int8_t* change, int v) {
  const int first = kPad + v - kRange;
  const int at = first & ~(kPiece - 1);
  const __m256i* one = reinterpret_cast<const __m256i*>(kPieceQuery.one[first & (kPiece - 1)]);
  const __m256i* offset = reinterpret_cast<const __m256i*>(kPieceQuery.offset[first & (kPiece - 1)]);
  __m256i count = _mm256_setzero_si256();
  __m256i weighted = _mm256_setzero_si256();
  for (int k = 0; k < 3; ++k) {
    __m256i bins = _mm256_load_si256(reinterpret_cast<const __m256i*>(window + at + k * kPiece));
    if (change) {
      bins = _mm256_add_epi16(bins, _mm256_cvtepi8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(change + at + k * kPiece))));
    }
    count = _mm256_add_epi32(count, _mm256_madd_epi16(bins, _mm256_load_si256(one + k)));
    weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(bins, _mm256_load_si256(offset + k)));
  }
  // Pairs of both, then fours, then the two halves: count, weighted, count, weighted.
  __m256i both = _mm256_hadd_epi32(count, weighted);
  both = _mm256_hadd_epi32(both, both);
  const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(both), _mm256_extracti128_si256(both, 1));
  return Answer{_mm_cvtsi128_si32(sums), _mm_extract_epi32(sums, 1)};
}
// Query with the pending changes of RunAll added (bins and change laid out alike).
Answer QueryChanged(const std::int16_t* __restrict bins, const std::int8_t* __restrict change) {
  Answer a{0, 0};
  for (int q = 0; q < 32; ++q) {
    const int count = bins[q] + change[q];
    a.count += count * kQuery.one[q];
    a.weighted += count * kQuery.offset[q];
  }
  return a;
}

// RunAllAvx2 below in plain loops for the compiler to vectorise, the pending changes kept in
// s.change.
void RunAll(SmoothScratch& s, const std::uint8_t* columns, const std::uint8_t* centre, const int* pixels, std::size_t n,
            int c, std::uint8_t* out) {
  constexpr int kPending = 6;
  std::int16_t* __restrict window = s.window + kPad;
  std::int8_t* __restrict change = s.change + kPad;
  std::memset(change, 0, kBins);
  int steps = 0;
  int x = pixels[0];
  for (std::size_t i = 0; i < n; ++i) {
    const int p = pixels[i];
    for (; x < p; ++x) {
      if (steps == kPending) {
        for (int b = 0; b < kBins; ++b) window[b] = static_cast<std::int16_t>(window[b] + change[b]);
        std::memset(change, 0, kBins);
        steps = 0;
      }
      const std::uint8_t* __restrict come = columns + static_cast<std::size_t>(x + 1 + 2 * kRadius) * kBins;
      const std::uint8_t* __restrict gone = columns + static_cast<std::size_t>(x) * kBins;
      for (int b = 0; b < kBins; ++b) change[b] = static_cast<std::int8_t>(change[b] + come[b] - gone[b]);
      ++steps;
    }
    const int v = centre[3 * p];
    out[3 * p + c] = AnswerByte(QueryChanged(s.window + kPad + v - kRange, s.change + kPad + v - kRange), v);
  }
}

// The histogram way, sliding the whole window, for the n pixels listed in pixels, every piece of
// s.window being up to date for the first. Instead of widening every column's change and
// adding it to all 256 counts, the changes add up as bytes in registers for a few pixels (six
// changes of at most 21 either way fit a signed byte) and only then go into the counts; a query
// adds the pending change of the three pieces it reads.
VELMAR_AVX2 void RunAllAvx2(SmoothScratch& s, const std::uint8_t* columns, const std::uint8_t* centre, const int* pixels,
                std::size_t n, int c, std::uint8_t* out) {
  constexpr int kPending = 6;
  constexpr int kVectors = kBins / 32;
  std::int16_t* window = s.window + kPad;
  __m256i* change = reinterpret_cast<__m256i*>(s.change + kPad);
  __m256i pending[kVectors];
  for (__m256i& v : pending) v = _mm256_setzero_si256();
  int steps = 0;
  int x = pixels[0];
  for (std::size_t i = 0; i < n; ++i) {
    const int p = pixels[i];
    for (; x < p; ++x) {
      if (steps == kPending) {
        for (int k = 0; k < kVectors; ++k) {
          __m256i* low = reinterpret_cast<__m256i*>(window + 32 * k);
          _mm256_store_si256(low, _mm256_add_epi16(_mm256_load_si256(low), _mm256_cvtepi8_epi16(_mm256_castsi256_si128(pending[k]))));
          _mm256_store_si256(low + 1, _mm256_add_epi16(_mm256_load_si256(low + 1),
                                                       _mm256_cvtepi8_epi16(_mm256_extracti128_si256(pending[k], 1))));
          pending[k] = _mm256_setzero_si256();
        }
        steps = 0;
      }
      const __m256i* come = reinterpret_cast<const __m256i*>(columns + static_cast<std::size_t>(x + 1 + 2 * kRadius) * kBins);
      const __m256i* gone = reinterpret_cast<const __m256i*>(columns + static_cast<std::size_t>(x) * kBins);
      for (int k = 0; k < kVectors; ++k) {
        pending[k] = _mm256_add_epi8(pending[k], _mm256_sub_epi8(_mm256_loadu_si256(come + k), _mm256_loadu_si256(gone + k)));
      }
      ++steps;
    }
    for (int k = 0; k < kVectors; ++k) _mm256_store_si256(change + k, pending[k]);
    const int v = centre[3 * p];
    const Answer a = QueryAvx2(s.window, s.change, v);
    out[3 * p + c] = AnswerByte(a, v);
  }
}
// The histogram way for the n pixels of channel c of output row r listed in pixels (ascending),
// written to out.
template <Isa kIsa>
void SlowRun(SmoothScratch& s, int w, int r, int c, const int* pixels, std::size_t n, std::uint8_t* out) {
  const int pw = w + 2 * kRadius;
  const std::uint8_t* centre = s.plane + (static_cast<std::size_t>(r + kRadius) * pw + kRadius) * 3 + c;
  const std::uint8_t* columns = ChannelColumns(s, pw, c);
  std::size_t i = 0;
  while (i < n) {
    // A stretch of pixels to answer: pixels less than a window apart share it.
    std::size_t end = i + 1;
    while (end < n && pixels[end] - pixels[end - 1] <= kSide) ++end;
    const int a = pixels[i];
    const int b = pixels[end - 1];
    ColumnsToRow(s, w, c, a, b + kSide, r);
    std::fill(std::begin(s.pieceAt), std::end(s.pieceAt), -1);
    // In a busy stretch the pieces that pixels ask for jump about, and catching each of them
    // up, with its branches, costs more than sliding the whole window, which the pending byte
    // changes make cheap: a stretch long enough to pay for bringing every piece up to date
    // slides it whole from then on, and one known to be long from its start.
    for (const std::size_t start = i; i < end; ++i) {
      const int p = pixels[i];
      if (i - start >= 16 || end - start >= 64) {
        for (int k = 0; k < kPieces; ++k) PieceTo<kIsa>(s, columns, k, p);
        if constexpr (kIsa == Isa::Avx2) RunAllAvx2(s, columns, centre, pixels + i, end - i, c, out);
        else RunAll(s, columns, centre, pixels + i, end - i, c, out);
        i = end;
        break;
      }
      const int v = centre[3 * p];
      const int first = std::max(v - kRange, 0) / kPiece;
      const int last = std::min(v + kRange, kBins - 1) / kPiece;
      for (int k = first; k <= last; ++k) PieceTo<kIsa>(s, columns, k, p);
      Answer a;
      if constexpr (kIsa == Isa::Avx2) a = QueryAvx2(s.window, nullptr, v);
      else a = Query(s.window + kPad + v - kRange);
      out[3 * p + c] = AnswerByte(a, v);
    }
  }
}

// Lists the pixels of a row flagged in s.slow channel by channel into lists (w entries each)
// and their numbers into counts; false when there are none. Every pixel is written and counted
// only where flagged, so that a busy row costs no mispredicted branches.
bool ListSlow(const SmoothScratch& s, int w, std::vector<int> (&lists)[3], std::size_t (&counts)[3]) {
  const std::uint8_t* slow = s.slow.data();
  int* into[3] = {lists[0].data(), lists[1].data(), lists[2].data()};
  std::size_t n[3] = {0, 0, 0};
  constexpr int kGroup = 8;  // pixels, 24 bytes, looked at together first
  for (int p0 = 0; p0 < w; p0 += kGroup) {
    const int p1 = std::min(w, p0 + kGroup);
    if (p1 - p0 == kGroup) {
      std::uint64_t words[3];
      std::memcpy(words, slow + static_cast<std::size_t>(p0) * 3, sizeof words);
      if ((words[0] | words[1] | words[2]) == 0) continue;
    }
    for (int p = p0; p < p1; ++p) {
      for (int c = 0; c < 3; ++c) {
        into[c][n[c]] = p;
        n[c] += slow[static_cast<std::size_t>(p) * 3 + c];
      }
    }
  }
  for (int c = 0; c < 3; ++c) counts[c] = n[c];
  return n[0] + n[1] + n[2] > 0;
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
  for (auto& rows : s.slowPixels) {
    for (auto& list : rows) list.resize(static_cast<std::size_t>(w));
  }
  std::fill(std::begin(s.window), std::end(s.window), std::int16_t{0});
  std::fill(std::begin(s.change), std::end(s.change), std::int8_t{0});
  // Every byte is read from the copy, so the results can go straight into the picture: first
  // the flat way for a tile's rows, then the histograms for what it left, strip by strip, so
  // that the column histograms of a strip serve all the tile's rows while they are in the
  // cache instead of the whole row's streaming through it once a row.
  for (int t0 = r0; t0 < r1; t0 += kTile) {
    const int t1 = std::min(r1, t0 + kTile);
    TileBounds(s, w, h, t0);
    bool any = false;
    for (int r = t0; r < t1; ++r) {
      FlatRow(s, w, r, r == r0, bgr + static_cast<std::size_t>(r) * rowBytes);
      any = ListSlow(s, w, s.slowPixels[r - t0], s.slowCount[r - t0]) || any;
    }
    if (!any) continue;
    for (int x0 = 0; x0 < w; x0 += kStrip) {
      for (int c = 0; c < 3; ++c) {
        for (int r = t0; r < t1; ++r) {
          const int* pixels = s.slowPixels[r - t0][c].data();
          const int* end = pixels + s.slowCount[r - t0][c];
          const int* from = std::lower_bound(pixels, end, x0);
          const int* to = std::lower_bound(from, end, x0 + kStrip);
          if (from == to) continue;
          SlowRun<kIsa>(s, w, r, c, from, static_cast<std::size_t>(to - from), bgr + static_cast<std::size_t>(r) * rowBytes);
        }
      }
    }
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
  CBandWorkers& workers = CBandWorkers::Engine();
  const int threads = way.threads > 0 ? std::min(way.threads, workers.Threads()) : workers.Threads();
  // The copy is shared by all bands, so it is made first, and on the pool too: alone it would
  // hold every thread back by the time one core takes to copy the frame.
  thread_local std::vector<std::uint8_t> plane;
  const int planeRows = h + 2 * kRadius;
  plane.resize((static_cast<std::size_t>(w) * 3 + 6 * kRadius) * static_cast<std::size_t>(planeRows));
  // The pool's threads have a `plane` of their own: they are handed this thread's.
  std::uint8_t* const copy = plane.data();
  constexpr int kCopyRows = 64;
  workers.Run((planeRows + kCopyRows - 1) / kCopyRows, [&](int band) {
    FillPlaneRows(copy, bgr, w, h, band * kCopyRows, std::min(planeRows, (band + 1) * kCopyRows));
  }, threads);
  // Three bands a thread even out pictures that are busy in places; whole tiles keep the
  // bands' bounds the same as one pass would work out.
  int bandRows = way.bandRows;
  if (bandRows <= 0) bandRows = threads == 1 ? h : ((h + 3 * threads - 1) / (3 * threads) + kTile - 1) / kTile * kTile;
  const int bands = (h + bandRows - 1) / bandRows;
  const bool avx2 = way.isa == SmoothingWay::Isa::Best && SmoothingHasAvx2();
  workers.Run(bands, [&](int band) {
    const int r0 = band * bandRows;
    const int r1 = std::min(h, r0 + bandRows);
    if (avx2) SmoothBandAvx2(copy, bgr, w, h, r0, r1);
    else SmoothBandBaseline(copy, bgr, w, h, r0, r1);
  }, threads);
}

}  // namespace tramino
