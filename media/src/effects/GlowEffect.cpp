// The glow: a mask of the bright pixels, blurred by a fourth-order recursive Gaussian down the
// columns and then along the rows, screened over the picture.
//
// The recursion of one line is a chain of dependent float operations, so a line alone keeps the
// processor waiting. kLanes lines run side by side instead, their samples interleaved in small
// buffers ([position][lane]), so that every inner loop runs over kLanes independent lanes that
// the compiler turns into vector operations. Each lane performs the very operations of a single
// line in the same order, so the result is the same to the bit as filtering line by line.
// The inner loops are written for the compiler to vectorise; -O2 alone leaves most of them scalar.
#pragma GCC optimize("O3")
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/src/effects/BandWorkers.h"
#include "media/src/effects/VideoEffects.h"

namespace tramino {
namespace {

constexpr int kLanes = 32;

struct Deriche {
  float n[5];   // causal numerators n0..n4
  float m[5];   // anti-causal numerators m0..m4
  float d[5];   // denominators d1..d4 (d[0] unused, 0)
  float bd[5];  // edge terms
  float bm[5];
};

Deriche MakeDeriche() {
  const double s = std::sqrt(1.6 * 1.6 / (2.0 * std::log(255.0)));
  const double pi = 3.14159265358979323846;
  const double dd = std::sqrt(2.0 * pi) * s;
  const double x0 = -1.783 / s, x1 = -1.723 / s, x2 = 0.6318 / s, x3 = 1.997 / s;
  const double x4 = 1.6803 / dd, x5 = 3.735 / dd, x6 = -0.6803 / dd, x7 = -0.2598 / dd;
  double n[5], d[5], m[5];
  n[0] = x4 + x6;
  n[1] = std::exp(x1) * (x7 * std::sin(x3) - (x6 + 2 * x4) * std::cos(x3)) +
         std::exp(x0) * (x5 * std::sin(x2) - (2 * x6 + x4) * std::cos(x2));
  n[2] = 2 * std::exp(x0 + x1) *
             ((x4 + x6) * std::cos(x3) * std::cos(x2) - x5 * std::cos(x3) * std::sin(x2) -
              x7 * std::cos(x2) * std::sin(x3)) +
         x6 * std::exp(2 * x0) + x4 * std::exp(2 * x1);
  n[3] = std::exp(x1 + 2 * x0) * (x7 * std::sin(x3) - x6 * std::cos(x3)) +
         std::exp(x0 + 2 * x1) * (x5 * std::sin(x2) - x4 * std::cos(x2));
  n[4] = 0;
  d[0] = 0;
  d[1] = -2 * std::exp(x1) * std::cos(x3) - 2 * std::exp(x0) * std::cos(x2);
  d[2] = 4 * std::cos(x3) * std::cos(x2) * std::exp(x0 + x1) + std::exp(2 * x1) + std::exp(2 * x0);
  d[3] = -2 * std::cos(x2) * std::exp(x0 + 2 * x1) - 2 * std::cos(x3) * std::exp(x1 + 2 * x0);
  d[4] = std::exp(2 * x0 + 2 * x1);
  m[0] = 0;
  for (int i = 1; i <= 3; ++i) m[i] = n[i] - d[i] * n[0];
  m[4] = -d[4] * n[0];
  double sumN = 0, sumM = 0, sumD = 0;
  for (int i = 0; i <= 4; ++i) {
    sumN += n[i];
    sumM += m[i];
    sumD += d[i];
  }
  Deriche f{};
  for (int i = 0; i <= 4; ++i) {
    f.n[i] = static_cast<float>(n[i]);
    f.m[i] = static_cast<float>(m[i]);
    f.d[i] = static_cast<float>(d[i]);
    f.bd[i] = static_cast<float>(d[i] * sumN / (1 + sumD));
    f.bm[i] = static_cast<float>(d[i] * sumM / (1 + sumD));
  }
  return f;
}

const Deriche& Gauss() {
  static const Deriche filter = MakeDeriche();
  return filter;
}

using Row = std::array<float, kLanes>;
using Bytes = std::array<std::uint8_t, kLanes>;

// Scratch of one group of lanes, reused for every group of a frame.
struct LaneBuffers {
  std::vector<Row> x;      // the input samples
  std::vector<Row> p;      // the causal output
  std::vector<Bytes> out;  // the result
  void Resize(int n) {
    x.resize(static_cast<std::size_t>(n));
    p.resize(static_cast<std::size_t>(n));
    out.resize(static_cast<std::size_t>(n));
  }
};

// o = trunc(a + b) limited to 0..255, lane by lane.
inline void StoreSum(const Row& a, const Row& b, Bytes& o) {
#if defined(__SSE2__)
  // The compiler narrows float to byte lane by lane; the saturating packs do it 16 at a time.
  static_assert(kLanes % 16 == 0);
  const __m128 zero = _mm_setzero_ps();
  const __m128 top = _mm_set1_ps(255.0f);
  for (int l = 0; l < kLanes; l += 16) {
    __m128i v[4];
    for (int k = 0; k < 4; ++k) {
      const __m128 s = _mm_add_ps(_mm_loadu_ps(&a[l + 4 * k]), _mm_loadu_ps(&b[l + 4 * k]));
      v[k] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(s, zero), top));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&o[l]), bytes);
  }
#else
  for (int l = 0; l < kLanes; ++l) {
    o[l] = static_cast<std::uint8_t>(std::clamp(a[l] + b[l], 0.0f, 255.0f));
  }
#endif
}

// Runs the causal and the anti-causal recursion over the n samples of kLanes lines held in
// buf.x and leaves the clamped, truncated sum of both in buf.out.
void BlurLanes(LaneBuffers& buf, int n) {
  const Deriche& f = Gauss();
  const Row* __restrict x = buf.x.data();
  Row* __restrict p = buf.p.data();
  Bytes* __restrict out = buf.out.data();
  const Row first = x[0];
  const Row last = x[n - 1];
  float edgeN[5], edgeM[5];
  for (int j = 1; j <= 4; ++j) {
    edgeN[j] = f.n[j] - f.bd[j];
    edgeM[j] = f.m[j] - f.bm[j];
  }
  // Causal: the first four positions reach back past the edge.
  for (int i = 0; i < std::min(n, 4); ++i) {
    for (int l = 0; l < kLanes; ++l) {
      float acc = f.n[0] * x[i][l];
      for (int j = 1; j <= 4; ++j) {
        if (j <= i) acc += f.n[j] * x[i - j][l] - f.d[j] * p[i - j][l];
        else acc += edgeN[j] * first[l];
      }
      p[i][l] = acc;
    }
  }
  const float n0 = f.n[0], n1 = f.n[1], n2 = f.n[2], n3 = f.n[3], n4 = f.n[4];
  const float d1 = f.d[1], d2 = f.d[2], d3 = f.d[3], d4 = f.d[4];
  for (int i = 4; i < n; ++i) {
    const Row& x0 = x[i];
    const Row& x1 = x[i - 1];
    const Row& x2 = x[i - 2];
    const Row& x3 = x[i - 3];
    const Row& x4 = x[i - 4];
    const Row& p1 = p[i - 1];
    const Row& p2 = p[i - 2];
    const Row& p3 = p[i - 3];
    const Row& p4 = p[i - 4];
    Row& pi = p[i];
    for (int l = 0; l < kLanes; ++l) {
      float acc = n0 * x0[l];
      acc += n1 * x1[l] - d1 * p1[l];
      acc += n2 * x2[l] - d2 * p2[l];
      acc += n3 * x3[l] - d3 * p3[l];
      acc += n4 * x4[l] - d4 * p4[l];
      pi[l] = acc;
    }
  }
  // Anti-causal, from the end; only its last four outputs are kept, in a ring.
  Row q[4];
  auto emit = [&](int i, const Row& qi) { StoreSum(p[i], qi, out[i]); };
  const int tail = std::max(0, n - 4);
  for (int i = n - 1; i >= tail; --i) {
    Row& qi = q[i & 3];
    for (int l = 0; l < kLanes; ++l) {
      float acc = 0.0f;
      for (int j = 1; j <= 4; ++j) {
        if (i + j < n) acc += f.m[j] * x[i + j][l] - f.d[j] * q[(i + j) & 3][l];
        else acc += edgeM[j] * last[l];
      }
      qi[l] = acc;
    }
    emit(i, qi);
  }
  const float m1 = f.m[1], m2 = f.m[2], m3 = f.m[3], m4 = f.m[4];
  for (int i = tail - 1; i >= 0; --i) {
    const Row& x1 = x[i + 1];
    const Row& x2 = x[i + 2];
    const Row& x3 = x[i + 3];
    const Row& x4 = x[i + 4];
    const Row& q1 = q[(i + 1) & 3];
    const Row& q2 = q[(i + 2) & 3];
    const Row& q3 = q[(i + 3) & 3];
    const Row& q4 = q[(i + 4) & 3];
    Row next;
    for (int l = 0; l < kLanes; ++l) {
      float acc = 0.0f;
      acc += m1 * x1[l] - d1 * q1[l];
      acc += m2 * x2[l] - d2 * q2[l];
      acc += m3 * x3[l] - d3 * q3[l];
      acc += m4 * x4[l] - d4 * q4[l];
      next[l] = acc;
    }
    q[i & 3] = next;
    emit(i, next);
  }
}

// The first lane of each group of kLanes lines; the last group overlaps the one before it
// rather than running short. Fewer lines than kLanes make one group with idle lanes.
int GroupStart(int k0, int lines) { return std::max(0, std::min(k0, lines - kLanes)); }

// Fills buf.x from kLanes lines of n bytes that lie side by side: sample i of lane l at
// src[i * stride + l]. Only `lanes` of them exist; the rest idle at 0. False when every sample
// is 0: then so is the blur, to the bit, and it need not run.
bool LoadLanes(LaneBuffers& buf, const std::uint8_t* src, std::size_t stride, int n, int lanes) {
  std::uint8_t any = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint8_t* __restrict s = src + static_cast<std::size_t>(i) * stride;
    Row& xi = buf.x[static_cast<std::size_t>(i)];
    if (lanes == kLanes) {
      for (int l = 0; l < kLanes; ++l) {
        xi[l] = s[l];
        any |= s[l];
      }
    } else {
      xi.fill(0.0f);
      for (int l = 0; l < lanes; ++l) {
        xi[l] = s[l];
        any |= s[l];
      }
    }
  }
  return any != 0;
}

// Copies a block of `rows` rows of `cols` bytes from src (rows srcStride apart) to dst turned
// through its diagonal: dst[c * dstStride + r] = src[r * srcStride + c].
void Transpose(const std::uint8_t* src, std::size_t srcStride, std::uint8_t* dst, std::size_t dstStride, int rows, int cols) {
  int fullRows = 0;
  int fullCols = 0;
#if defined(__SSE2__)
  // 16 x 16 tiles: four rounds of interleaving row k with row k + 8 turn a tile around.
  fullRows = rows / 16 * 16;
  fullCols = cols / 16 * 16;
  for (int c0 = 0; c0 < fullCols; c0 += 16) {
    for (int r0 = 0; r0 < fullRows; r0 += 16) {
      __m128i t[16], u[16];
      for (int k = 0; k < 16; ++k) {
        t[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<std::size_t>(r0 + k) * srcStride + c0));
      }
      for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < 8; ++k) {
          u[2 * k] = _mm_unpacklo_epi8(t[k], t[k + 8]);
          u[2 * k + 1] = _mm_unpackhi_epi8(t[k], t[k + 8]);
        }
        std::copy(std::begin(u), std::end(u), std::begin(t));
      }
      for (int k = 0; k < 16; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + static_cast<std::size_t>(c0 + k) * dstStride + r0), t[k]);
      }
    }
  }
#endif
  auto copy = [&](int r, int c) { dst[static_cast<std::size_t>(c) * dstStride + r] = src[static_cast<std::size_t>(r) * srcStride + c]; };
  for (int c = 0; c < fullCols; ++c) {
    for (int r = fullRows; r < rows; ++r) copy(r, c);
  }
  for (int c = fullCols; c < cols; ++c) {
    for (int r = 0; r < rows; ++r) copy(r, c);
  }
}

// Blurs the columns of group `group` (kLanes adjacent columns) of a w x h plane from src into
// dst. Columns that an overlapping group shares with the one before it are left to that one,
// so that groups on different threads never write the same bytes.
void BlurColumnGroup(const std::uint8_t* src, std::uint8_t* dst, int w, int h, int group, LaneBuffers& buf) {
  buf.Resize(h);
  const int lanes = std::min(w, kLanes);
  const int k0 = group * kLanes;
  const int c0 = GroupStart(k0, w);
  const int skip = k0 - c0;
  const bool any = LoadLanes(buf, src + c0, static_cast<std::size_t>(w), h, lanes);
  if (any) BlurLanes(buf, h);
  for (int i = 0; i < h; ++i) {
    std::uint8_t* d = dst + static_cast<std::size_t>(i) * w + k0;
    const std::size_t n = static_cast<std::size_t>(lanes - skip);
    if (any) std::memcpy(d, buf.out[static_cast<std::size_t>(i)].data() + skip, n);
    else std::memset(d, 0, n);
  }
}

// mask = 255 / (1 + exp(-202 (l / 255 - 0.5))) / 2, limited to 0..255, by l.
const std::array<std::uint8_t, 256>& GlowMaskLut() {
  static const std::array<std::uint8_t, 256> lut = [] {
    std::array<std::uint8_t, 256> t{};
    for (int l = 0; l < 256; ++l) {
      const double m = 255.0 / (1.0 + std::exp(-202.0 * (l / 255.0 - 0.5))) * 0.5;
      t[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(std::clamp(m, 0.0, 255.0));
    }
    return t;
  }();
  return lut;
}

// The mask of a row of w pixels. l = trunc((min + max) / 2 + 0.5) is the rounded-up mean of the
// smallest and largest colour byte, worked out at every byte position (where the three bytes
// from there on are a pixel only at multiples of three) because that runs as vector
// operations; the pixels then pick theirs.
void MaskRow(const std::uint8_t* bgr, int w, std::uint8_t* mask, std::vector<std::uint8_t>& level) {
  const std::array<std::uint8_t, 256>& lut = GlowMaskLut();
  const std::size_t bytes = static_cast<std::size_t>(w) * 3 - 2;
  level.resize(bytes);
  std::uint8_t* __restrict l = level.data();
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint8_t a = bgr[i], b = bgr[i + 1], c = bgr[i + 2];
    const std::uint8_t lo = std::min(std::min(a, b), c);
    const std::uint8_t hi = std::max(std::max(a, b), c);
    l[i] = static_cast<std::uint8_t>((lo + hi + 1) >> 1);
  }
  for (int x = 0; x < w; ++x) mask[x] = lut[l[static_cast<std::size_t>(x) * 3]];
}

// Screens the mask of pixels [x0, x1) over their colour bytes: c' = 255 - (255 - c)(255 - m)
// / 255, rounded the way the rest of the suite divides by 255. The mask is first spread over
// the three bytes of its pixel so that the arithmetic runs over contiguous bytes.
void ScreenPixels(std::uint8_t* bgr, const std::uint8_t* mask, int x0, int x1, std::uint8_t* spread) {
  std::uint8_t* __restrict s = spread;
  // Four bytes a pixel, each write's last byte overwritten by the next pixel's first.
  for (int x = x0; x < x1; ++x) {
    const std::uint32_t m = mask[x] * 0x01010101u;
    std::memcpy(s + 3 * static_cast<std::size_t>(x - x0), &m, 4);
  }
  std::uint8_t* __restrict c = bgr + 3 * static_cast<std::size_t>(x0);
  const std::size_t bytes = 3 * static_cast<std::size_t>(x1 - x0);
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint16_t b = static_cast<std::uint16_t>(255 - s[i]);
    const std::uint16_t t = static_cast<std::uint16_t>(static_cast<std::uint16_t>(255 - c[i]) * b + 128);
    c[i] = static_cast<std::uint8_t>(255 - ((t + (t >> 8)) >> 8));
  }
}

// Screens a row's mask over it; a mask of 0 leaves a pixel as it is, so dark stretches are
// passed over 64 pixels at a time.
void ScreenRow(std::uint8_t* bgr, const std::uint8_t* mask, int w, std::vector<std::uint8_t>& spread) {
  constexpr int kStretch = 64;
  spread.resize(3 * kStretch + 1);
  for (int x0 = 0; x0 < w; x0 += kStretch) {
    const int x1 = std::min(w, x0 + kStretch);
    std::uint8_t any = 0;
    for (int x = x0; x < x1; ++x) any |= mask[x];
    if (any) ScreenPixels(bgr, mask, x0, x1, spread.data());
  }
}

// The planes of one frame, shared by the threads that work on it.
struct GlowPlanes {
  std::vector<std::uint8_t> mask;
  std::vector<std::uint8_t> blurred;
};

// What one thread keeps for the groups it works on.
struct GlowScratch {
  std::vector<std::uint8_t> turned;     // a group of rows, turned
  std::vector<std::uint8_t> groupMask;  // its blurred mask, turned back
  std::vector<std::uint8_t> row;
  LaneBuffers lanes;
};

GlowScratch& ThreadScratch() {
  // Kept between frames: fresh megabytes every frame would cost page faults every frame.
  thread_local GlowScratch scratch;
  return scratch;
}

// Blurs group `group` of kLanes rows of the column-blurred mask along its rows and screens the
// result over those rows of the picture.
void BlurAndScreenRowGroup(std::uint8_t* bgr, const std::uint8_t* blurred, int w, int h, int group) {
  GlowScratch& g = ThreadScratch();
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  const int lanes = std::min(h, kLanes);
  g.lanes.Resize(w);
  g.turned.resize(static_cast<std::size_t>(w) * kLanes);
  g.groupMask.resize(static_cast<std::size_t>(w) * kLanes);
  const int k0 = group * kLanes;
  const int r0 = GroupStart(k0, h);
  Transpose(blurred + static_cast<std::size_t>(r0) * w, static_cast<std::size_t>(w), g.turned.data(), kLanes, lanes, w);
  // A mask of 0 leaves the picture as it is.
  if (!LoadLanes(g.lanes, g.turned.data(), kLanes, w, lanes)) return;
  BlurLanes(g.lanes, w);
  Transpose(g.lanes.out.data()->data(), kLanes, g.groupMask.data(), static_cast<std::size_t>(w), w, lanes);
  // Rows that an overlapping group shares with the one before it are screened once.
  for (int l = k0 - r0; l < lanes; ++l) {
    ScreenRow(bgr + static_cast<std::size_t>(r0 + l) * rowBytes, g.groupMask.data() + static_cast<std::size_t>(l) * w, w, g.row);
  }
}

}  // namespace

void ApplyGlow(std::uint8_t* bgr, int w, int h) { ApplyGlow(bgr, w, h, 0); }

void ApplyGlow(std::uint8_t* bgr, int w, int h, int threads) {
  if (!bgr || w <= 0 || h <= 0) return;
  thread_local GlowPlanes planes;
  const std::size_t pixels = static_cast<std::size_t>(w) * h;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  planes.mask.resize(pixels);
  planes.blurred.resize(pixels);
  std::uint8_t* mask = planes.mask.data();
  std::uint8_t* blurred = planes.blurred.data();
  // Every step works on groups of lines that depend on nothing but the step before, so the
  // engine's worker threads share them out; each lane's arithmetic is the same on any thread.
  CBandWorkers& workers = CBandWorkers::Engine();
  constexpr int kMaskRows = 32;
  workers.Run((h + kMaskRows - 1) / kMaskRows, [&](int band) {
    GlowScratch& g = ThreadScratch();
    const int y1 = std::min(h, (band + 1) * kMaskRows);
    for (int y = band * kMaskRows; y < y1; ++y) {
      MaskRow(bgr + y * rowBytes, w, mask + static_cast<std::size_t>(y) * w, g.row);
    }
  }, threads);
  workers.Run((w + kLanes - 1) / kLanes, [&](int group) {
    BlurColumnGroup(mask, blurred, w, h, group, ThreadScratch().lanes);
  }, threads);
  // Along the rows, kLanes rows at a time, turned so that the rows lie side by side; each
  // group's result is screened over its rows at once.
  workers.Run((h + kLanes - 1) / kLanes, [&](int group) { BlurAndScreenRowGroup(bgr, blurred, w, h, group); }, threads);
}

}  // namespace tramino
