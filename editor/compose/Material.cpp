/*
 * Holds the state of the timeline blocks and carries it through copying, comparing, saving and
 * loading. A clone is built with its source's owner and then filled by Assign or CopyFrom, so the
 * constructor arguments matter less than the copy that follows. Loading starts in
 * ReadMaterialJson, which picks the class from "MatT" and lets that object's ReadJson fill the
 * base fields first and its own after them. For a mosaic, DrawMosaic asks GetMosaicCells for the
 * covered cells, and that builds the random reveal plan when there is none to reuse; the plan
 * itself is neither saved nor copied. Two process-wide atomics are shared: the count of live
 * materials and the text lookup that names transitions.
 */
#include "editor/compose/Material.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <random>
#include <system_error>

#include "core/MediaFileNames.h"
#include "editor/compose/JsonFields.h"
// A material owns its block picture and waveform record; only their headers are needed here,
// their drawing is the editor's.
#include "editor/timeline/BlockPicture.h"
#include "editor/timeline/ClipWaveform.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdiplus/Gdiplus.h"

// Both constructors add one and the destructor takes one away; with copy construction deleted,
// nothing else makes a material, so the count balances. Atomic, so that materials may be made and
// destroyed on different threads.
std::atomic<int> CMaterial::s_live{0};

namespace {

// Null until SetMaterialTexts installs a lookup; transition names are empty until then.
std::atomic<MaterialTextLookup> s_texts{nullptr};

// The error_code overload reports a failed lookup as false instead of throwing. A directory does
// not count as a file, and an empty path is turned down before the disk is asked.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// ---- CMaterial ----

CMaterial::CMaterial(CLayerListWnd* owner, std::string path, int type, int duration, int width, int height)
    : m_path(std::move(path)), MatT(type), Width(width), Height(height), Dur(duration), m_owner(owner) {
  ++s_live;
}

CMaterial::CMaterial(int type) : MatT(type) { ++s_live; }

CMaterial::~CMaterial() { --s_live; }

// A new base field has to be added here and in Equals, WriteBaseJson and ReadBaseJson, or it is
// lost in clones and undo, missed in comparisons or not saved. The cached source check is not
// copied: IsSourceUsableForDrawing notices the new path by itself.
void CMaterial::CopyFrom(const CMaterial& other) {
  if (&other == this) return;
  m_path = other.m_path;
  MatT = other.MatT;
  MatS = other.MatS;
  Width = other.Width;
  Height = other.Height;
  SPTime = other.SPTime;
  Dur = other.Dur;
  CurRec = other.CurRec;
  IsCuted = other.IsCuted;
  Speed = other.Speed;
  IsPlayA = other.IsPlayA;
  Volume = other.Volume;
  IsHaveA = other.IsHaveA;
}

// Makes a copy of its own, as each material owns its waveform alone. A source without a waveform
// drops the one held here.
void CMaterial::CopyWaveformFrom(const CMaterial& other) {
  if (&other == this) return;
  m_waveform = other.m_waveform ? std::make_unique<ClipWaveform>(*other.m_waveform) : nullptr;
}

// The constructor sets the owner, which CopyFrom leaves alone; CopyFrom then brings the fields the
// constructor does not take, such as SPTime, Speed and Volume. The kept block picture is not
// cloned.
std::unique_ptr<CMaterial> CMaterial::Clone() const {
  auto clone = std::make_unique<CMaterial>(m_owner, m_path, MatT, Dur, Width, Height);
  clone->CopyFrom(*this);
  clone->CopyWaveformFrom(*this);
  return clone;
}

// Compares the same fields as CopyFrom copies, the drawn rectangle included, so two blocks alike
// in all but CurRec are unequal. Owner, waveform and the cached source check do not count.
bool CMaterial::Equals(const CMaterial& other) const {
  return m_path == other.m_path && MatT == other.MatT && MatS == other.MatS && Width == other.Width &&
         Height == other.Height && SPTime == other.SPTime && Dur == other.Dur && CurRec.left == other.CurRec.left &&
         CurRec.top == other.CurRec.top && CurRec.right == other.CurRec.right &&
         CurRec.bottom == other.CurRec.bottom && IsCuted == other.IsCuted && Speed == other.Speed &&
         IsPlayA == other.IsPlayA && Volume == other.Volume && IsHaveA == other.IsHaveA;
}

void CMaterial::SetPath(const std::string& path) { m_path = path; }

std::string CMaterial::GetPath() const { return m_path; }

// Relies on video, audio and picture being the adjacent values 0 to 2. Only these hold a file
// path: "clips/a.mp4" shows as "a.mp4". A subtitle keeps its text in m_path, where a slash is an
// ordinary character, so it comes back whole.
std::string CMaterial::GetDisplayName() const {
  if (MatT >= kMaterialVideo && MatT <= kMaterialPicture) {
    // Both separators, so that names typed on either system read the same.
    size_t slash = m_path.find_last_of("/\\");
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
  }
  return m_path;
}

// The answer for kinds that do not override it, such as transitions, which have no media file to
// look for.
bool CMaterial::IsSourceUsable() const { return true; }

bool CMaterial::IsSourceUsableForDrawing() {
  // Tick counts are unsigned and wrap, and the subtraction wraps with them: a check at 0xFFFFFF00
  // seen from 0x00000100 is 512 ms old, not a huge age.
  const DWORD now = GetTickCount();
  if (!m_sourceChecked || m_sourceCheckedPath != m_path || now - m_sourceCheckedAt >= kSourceRecheckMs) {
    m_sourceUsable = IsSourceUsable();
    m_sourceCheckedPath = m_path;
    m_sourceCheckedAt = now;
    m_sourceChecked = true;
  }
  return m_sourceUsable;
}

// Slower play lengthens the block and faster play shortens it. Division drops the remainder: a Dur
// of 1000 gives 3000 at a third of the speed but 333 at triple, so the result cannot be multiplied
// back to Dur exactly. An index outside the list counts as normal speed.
int CMaterial::GetDisplayDuration() const {
  switch (Speed) {
    case kSpeedQuarter: return Dur * 4;
    case kSpeedThird: return Dur * 3;
    case kSpeedHalf: return Dur * 2;
    case kSpeedDouble: return Dur / 2;
    case kSpeedTriple: return Dur / 3;
    case kSpeedQuadruple: return Dur / 4;
    default: return Dur;
  }
}

// With respectPlayFlag false the stored volume is returned even while IsPlayA is 0.
int CMaterial::GetEffectiveVolume(bool respectPlayFlag) const { return (!respectPlayFlag || IsPlayA) ? Volume : 0; }

// The key names are the file format and must match those in ReadBaseJson.
void CMaterial::WriteBaseJson(Json::Value& o) const {
  JsonMember(o, "FName") = GetPath();
  JsonMember(o, "MatT") = MatT;
  JsonMember(o, "MatS") = MatS;
  JsonMember(o, "Dur") = Dur;
  JsonMember(o, "Width") = Width;
  JsonMember(o, "Height") = Height;
  JsonMember(o, "SPTime") = SPTime;
  JsonMember(o, "CurRec_left") = static_cast<int>(CurRec.left);
  JsonMember(o, "CurRec_top") = static_cast<int>(CurRec.top);
  JsonMember(o, "CurRec_right") = static_cast<int>(CurRec.right);
  JsonMember(o, "CurRec_bottom") = static_cast<int>(CurRec.bottom);
  JsonMember(o, "IsCuted") = IsCuted;
  JsonMember(o, "Speed") = Speed;
  JsonMember(o, "IsPlayA") = IsPlayA;
  JsonMember(o, "Volume") = Volume;
  JsonMember(o, "IsHaveA") = IsHaveA;
}

// A key left out gives 0 or an empty string, not the member's initial value: without "Volume" the
// result is 0, not 50. The path goes through the virtual SetPath, as writing goes through GetPath.
void CMaterial::ReadBaseJson(const Json::Value& o) {
  SetPath(JsonString(o, "FName"));
  MatT = JsonInt(o, "MatT");
  MatS = JsonInt(o, "MatS");
  Dur = JsonInt(o, "Dur");
  Width = JsonInt(o, "Width");
  Height = JsonInt(o, "Height");
  SPTime = JsonInt(o, "SPTime");
  CurRec = {JsonInt(o, "CurRec_left"), JsonInt(o, "CurRec_top"), JsonInt(o, "CurRec_right"),
            JsonInt(o, "CurRec_bottom")};
  IsCuted = JsonInt(o, "IsCuted") != 0;
  // Keeps a hand-edited index inside the enum: 9 becomes 6 (×4) and -1 becomes 0 (×1/4).
  Speed = std::clamp(JsonInt(o, "Speed"), static_cast<int>(kSpeedQuarter), static_cast<int>(kSpeedQuadruple));
  IsPlayA = JsonInt(o, "IsPlayA") != 0;
  Volume = JsonInt(o, "Volume");
  IsHaveA = JsonInt(o, "IsHaveA") != 0;
}

void CMaterial::WriteJson(Json::Value& object) const { WriteBaseJson(object); }

void CMaterial::ReadJson(const Json::Value& object) { ReadBaseJson(object); }

// ---- CAVMaterial ----

CAVMaterial::CAVMaterial(CLayerListWnd* owner, std::string path, int type, int duration, int fullLength, int width,
                         int height, int waveformStart)
    : CMaterial(owner, std::move(path), type, duration, width, height), MaxDur(fullLength) {
  // A new clip is one segment from in-point 0. The waveform below may start elsewhere, with a
  // negative start taken as 0, and it reads m_path because `path` has already been moved from.
  lipList[0] = duration;
  m_waveform = std::make_unique<ClipWaveform>(owner, m_path, std::max(waveformStart, 0), duration);
}

void CAVMaterial::CopyAvFields(const CAVMaterial& other) {
  MaxDur = other.MaxDur;
  lipList = other.lipList;
}

// The waveform start of 0 is a placeholder: Assign replaces the waveform just made with a copy of
// the source's, and the single segment with the source's cut list.
std::unique_ptr<CMaterial> CAVMaterial::Clone() const {
  auto clone = std::make_unique<CAVMaterial>(m_owner, m_path, MatT, Dur, MaxDur, Width, Height, 0);
  clone->Assign(*this);
  return clone;
}

// The cast accepts audio and video alike; it is MatT, compared in the base, that tells them apart.
bool CAVMaterial::Equals(const CMaterial& other) const {
  const auto* av = dynamic_cast<const CAVMaterial*>(&other);
  return av && CMaterial::Equals(other) && MaxDur == av->MaxDur && lipList == av->lipList;
}

void CAVMaterial::Assign(const CAVMaterial& other) {
  if (&other == this) return;
  CopyFrom(other);
  CopyAvFields(other);
  CopyWaveformFrom(other);
}

// The map is ordered by in-point, so its first entry is the earliest one whatever order the
// segments were added in.
int CAVMaterial::GetSourceStart() const { return lipList.empty() ? 0 : lipList.begin()->first; }

void CAVMaterial::WriteAvJson(Json::Value& o, const char* describe) const {
  WriteBaseJson(o);
  JsonMember(o, "MaxDur") = MaxDur;
  Json::Value list(Json::arrayValue);
  int lastStart = 0;
  for (const auto& [start, length] : lipList) {
    Json::Value segment;
    JsonMember(segment, "start") = start;
    JsonMember(segment, "duration") = length;
    list.append(std::move(segment));
    lastStart = start;
  }
  JsonMember(o, "lipList") = std::move(list);
  // The greatest in-point, since the map is walked in ascending order: segments at 0 and 5000
  // write 5000, an empty list writes 0. ReadJson does not read this key; it takes the starts from
  // "lipList".
  JsonMember(o, "wavStarTime") = lastStart;
  if (describe) JsonMember(o, "describe") = Json::StaticString(describe);
}

void CAVMaterial::WriteJson(Json::Value& object) const { WriteAvJson(object, nullptr); }

void CAVMaterial::ReadJson(const Json::Value& o) {
  ReadBaseJson(o);
  MaxDur = JsonInt(o, "MaxDur");
  lipList.clear();
  // Indexing a value that is not an object is an error in jsoncpp, hence the test; the shared null
  // value then fails isArray and the list stays empty.
  const Json::Value& list = o.isObject() ? o["lipList"] : Json::Value::null;
  if (list.isArray()) {
    for (const Json::Value& segment : list) {
      // Entries that are not objects are skipped, and of two with the same start the later one
      // wins.
      if (segment.isObject()) lipList[JsonInt(segment, "start")] = JsonInt(segment, "duration");
    }
  }
  // Keeps a loaded clip from having no segment: it then plays from 0 for Dur, which ReadBaseJson
  // must have read by now.
  if (lipList.empty()) lipList[0] = Dur;
}

// ---- CVideoMaterial, CAudioMaterial ----

CVideoMaterial::CVideoMaterial(CLayerListWnd* owner, std::string path, int duration, int width, int height,
                               int waveformStart)
    : CAVMaterial(owner, std::move(path), kMaterialVideo, duration, duration, width, height, waveformStart) {}

// The constructor sets MaxDur to Dur; Assign then restores the real full length, which is longer
// for a trimmed clip.
std::unique_ptr<CMaterial> CVideoMaterial::Clone() const {
  auto clone = std::make_unique<CVideoMaterial>(m_owner, m_path, Dur, Width, Height, 0);
  clone->Assign(*this);
  return clone;
}

// FileExists is asked only when the path passes as a video.
bool CVideoMaterial::IsSourceUsable() const { return IsVideoFile(m_path) && FileExists(m_path); }

void CVideoMaterial::WriteJson(Json::Value& object) const { WriteAvJson(object, "视频"); }

CAudioMaterial::CAudioMaterial(CLayerListWnd* owner, std::string path, int duration)
    : CAVMaterial(owner, std::move(path), kMaterialAudio, duration, duration, 0, 0, 0) {}

std::unique_ptr<CMaterial> CAudioMaterial::Clone() const {
  auto clone = std::make_unique<CAudioMaterial>(m_owner, m_path, Dur);
  clone->Assign(*this);
  return clone;
}

bool CAudioMaterial::IsSourceUsable() const { return IsAudioFile(m_path) && FileExists(m_path); }

void CAudioMaterial::WriteJson(Json::Value& object) const { WriteAvJson(object, "音频"); }

// ---- CPicMaterial ----

std::unique_ptr<CMaterial> CPicMaterial::Clone() const {
  // No waveform is copied, as the picture constructor makes none.
  auto clone = std::make_unique<CPicMaterial>(m_owner, m_path, Dur, Width, Height);
  clone->CopyFrom(*this);
  return clone;
}

bool CPicMaterial::IsSourceUsable() const { return IsPictureFile(m_path) && FileExists(m_path); }

void CPicMaterial::WriteJson(Json::Value& o) const {
  WriteBaseJson(o);
  JsonMember(o, "describe") = Json::StaticString("图片");
}

// ---- CTextMaterial ----

CTextMaterial::CTextMaterial(CLayerListWnd* owner, std::string text, int duration, const LOGFONTW& font,
                             COLORREF color, float bottomCenterX, float bottomCenterY, int boxWidth, int boxHeight)
    : CMaterial(owner, std::move(text), kMaterialText, duration, 0, 0),
      m_font(font),
      m_color(color),
      BottomCenter_X(bottomCenterX),
      BottomCenter_Y(bottomCenterY),
      size_cx(boxWidth),
      size_cy(boxHeight) {}

// A new subtitle field belongs here and in Equals, WriteJson and ReadJson as well.
void CTextMaterial::CopyTextFields(const CTextMaterial& other) {
  m_font = other.m_font;
  m_color = other.m_color;
  BottomCenter_X = other.BottomCenter_X;
  BottomCenter_Y = other.BottomCenter_Y;
  size_cx = other.size_cx;
  size_cy = other.size_cy;
}

std::unique_ptr<CMaterial> CTextMaterial::Clone() const {
  // The default constructor leaves the owner null and Assign does not touch it, so it is set by
  // hand.
  auto clone = std::make_unique<CTextMaterial>();
  clone->m_owner = m_owner;
  clone->Assign(*this);
  return clone;
}

void CTextMaterial::Assign(const CTextMaterial& other) {
  if (&other == this) return;
  CopyFrom(other);
  CopyTextFields(other);
}

bool CTextMaterial::Equals(const CMaterial& other) const {
  const auto* text = dynamic_cast<const CTextMaterial*>(&other);
  // The font is compared byte by byte, so characters left behind the end of the face name would
  // make two equal fonts differ.
  return text && CMaterial::Equals(other) && std::memcmp(&m_font, &text->m_font, sizeof m_font) == 0 &&
         m_color == text->m_color && BottomCenter_X == text->BottomCenter_X &&
         BottomCenter_Y == text->BottomCenter_Y && size_cx == text->size_cx && size_cy == text->size_cy;
}

// The path of a subtitle is its text, so one without text has nothing to show.
bool CTextMaterial::IsSourceUsable() const { return !m_path.empty(); }

void CTextMaterial::WriteJson(Json::Value& o) const {
  WriteBaseJson(o);
  JsonMember(o, "size_cx") = size_cx;
  JsonMember(o, "size_cy") = size_cy;
  JsonMember(o, "BottomCenter_X") = static_cast<double>(BottomCenter_X);
  JsonMember(o, "BottomCenter_Y") = static_cast<double>(BottomCenter_Y);
  // The length is bounded by the field, so a face name that fills it without a terminator is not
  // read past its end.
  JsonMember(o, "font_name") = std::string(m_font.lfFaceName, strnlen(m_font.lfFaceName, sizeof m_font.lfFaceName));
  // Written unsigned so that a value with the top bit set stays positive in the file. ReadJson
  // gets it back through int: 0xFF0000FF is stored as 4278190335, read as -16776961 and cast back
  // to the same bits.
  JsonMember(o, "font_color") = static_cast<Json::UInt>(m_color);
  JsonMember(o, "font_height") = static_cast<int>(m_font.lfHeight);
  JsonMember(o, "font_weight") = static_cast<int>(m_font.lfWeight);
  JsonMember(o, "font_CharSet") = static_cast<int>(m_font.lfCharSet);
  JsonMember(o, "font_italic") = static_cast<int>(m_font.lfItalic);
  JsonMember(o, "font_underline") = static_cast<int>(m_font.lfUnderline);
  JsonMember(o, "describe") = Json::StaticString("字幕");
}

void CTextMaterial::ReadJson(const Json::Value& o) {
  ReadBaseJson(o);
  size_cx = JsonInt(o, "size_cx");
  size_cy = JsonInt(o, "size_cy");
  BottomCenter_X = static_cast<float>(JsonDouble(o, "BottomCenter_X"));
  BottomCenter_Y = static_cast<float>(JsonDouble(o, "BottomCenter_Y"));
  // Starting from zeros ends the face name, since the memcpy below copies no terminator, and
  // leaves no old characters behind it for Equals to trip over.
  m_font = LOGFONTW{};
  m_font.lfWidth = 0;
  m_font.lfWeight = JsonInt(o, "font_weight");
  m_font.lfHeight = JsonInt(o, "font_height");
  // No font has height 0: a height left out reads as a new subtitle's, so that the material is
  // written back with one and the saved project opens again.
  if (m_font.lfHeight == 0) m_font.lfHeight = kSubtitleDefaultHeight;
  m_font.lfCharSet = static_cast<BYTE>(JsonInt(o, "font_CharSet"));
  m_font.lfItalic = static_cast<BYTE>(JsonInt(o, "font_italic"));
  m_font.lfUnderline = static_cast<BYTE>(JsonInt(o, "font_underline"));
  // The fields the file does not keep read back as 0.
  m_font.lfOutPrecision = m_font.lfClipPrecision = m_font.lfQuality = m_font.lfPitchAndFamily = 0;
  std::string face = JsonString(o, "font_name");
  // A face longer than the field is cut at a character boundary, never inside one.
  size_t keep = std::min(face.size(), sizeof m_font.lfFaceName - 1);
  while (keep > 0 && keep < face.size() && (static_cast<unsigned char>(face[keep]) & 0xC0) == 0x80) --keep;
  std::memcpy(m_font.lfFaceName, face.data(), keep);
  m_color = static_cast<COLORREF>(static_cast<unsigned>(JsonInt(o, "font_color")));
}

// ---- CZhuanChangMaterial ----

CZhuanChangMaterial::CZhuanChangMaterial(CLayerListWnd* owner, std::string effectPath, int type, int duration)
    : CMaterial(owner, std::move(effectPath), type, duration, 0, 0) {}

// Copies the plan's dimensions but not the reveal order, so a clone that is drawn shuffles an
// order of its own.
void CZhuanChangMaterial::CopyMosaicNumbers(const CZhuanChangMaterial& other) {
  MasikWidth = other.MasikWidth;
  MasikSecond = other.MasikSecond;
  XCnt = other.XCnt;
  YCnt = other.YCnt;
}

std::unique_ptr<CMaterial> CZhuanChangMaterial::Clone() const {
  auto clone = std::make_unique<CZhuanChangMaterial>(m_owner, m_path, MatT, Dur);
  clone->Assign(*this);
  return clone;
}

void CZhuanChangMaterial::Assign(const CZhuanChangMaterial& other) {
  if (&other == this) return;
  CopyFrom(other);
  CopyMosaicNumbers(other);
}

// The reveal order is not compared: two mosaics that uncover their cells differently can still be
// equal.
bool CZhuanChangMaterial::Equals(const CMaterial& other) const {
  const auto* t = dynamic_cast<const CZhuanChangMaterial*>(&other);
  return t && CMaterial::Equals(other) && MasikWidth == t->MasikWidth && MasikSecond == t->MasikSecond &&
         XCnt == t->XCnt && YCnt == t->YCnt;
}

std::string CZhuanChangMaterial::GetDisplayName() const {
  // Loaded once, so the pointer tested for null is the one called even if another thread installs
  // a new lookup in between.
  const MaterialTextLookup texts = s_texts.load();
  if (!texts) return {};
  if (MatT == kMaterialMosaic) return texts("str_msk");
  if (MatT == kMaterialFade) return texts("str_drdc");
  return {};
}

void CZhuanChangMaterial::WriteJson(Json::Value& o) const {
  WriteBaseJson(o);
  JsonMember(o, "MasikWidth") = MasikWidth;
  JsonMember(o, "MasikSecond") = MasikSecond;
  JsonMember(o, "XCnt") = XCnt;
  JsonMember(o, "YCnt") = YCnt;
  // Passed as a string, which the tree copies; JsonMember's rule about literals concerns the key
  // only.
  JsonMember(o, "describe") = GetDisplayName();
}

void CZhuanChangMaterial::ReadJson(const Json::Value& o) {
  ReadBaseJson(o);
  MasikWidth = JsonInt(o, "MasikWidth");
  MasikSecond = JsonInt(o, "MasikSecond");
  XCnt = JsonInt(o, "XCnt");
  YCnt = JsonInt(o, "YCnt");
  // Any old order belongs to the numbers just replaced; without it the next BuildMosaicPlan makes
  // a new one.
  m_revealRank.clear();
}

void SetMaterialTexts(MaterialTextLookup lookup) { s_texts = lookup; }

bool CZhuanChangMaterial::BuildMosaicPlan(int width, int height) {
  // Rounds up so that a partial cell covers the edge: 1920 × 1080 gives 60 columns and 34 rows,
  // 2040 cells in all.
  const int across = (width + kCellSize - 1) / kCellSize;
  // A clone carries the numbers without the plan, so the numbers alone do not keep it.
  if (MasikWidth == kCellSize && across == XCnt && HasPlan()) return true;
  m_revealRank.clear();
  MasikWidth = kCellSize;
  XCnt = across;
  YCnt = (height + kCellSize - 1) / kCellSize;
  const int64_t cells = static_cast<int64_t>(XCnt) * YCnt;
  // The sides are tested as well as the product, because two negative sides multiply to a positive
  // count: -100 × -100 gives -2 × -2 = 4 cells. The upper bound lets the count fit MasikSecond. On
  // failure the plan is already cleared, so HasPlan is false.
  if (width <= 0 || height <= 0 || cells <= 0 || cells > INT32_MAX) {
    MasikSecond = 0;
    return false;
  }
  MasikSecond = static_cast<int>(cells);
  // Rank j goes to a cell drawn at random from those left: a random permutation.
  m_revealRank.resize(static_cast<size_t>(cells));
  // Each rank from 0 to cells - 1 occurs exactly once, so step s leaves exactly cells - s cells
  // covered.
  std::iota(m_revealRank.begin(), m_revealRank.end(), 0);
  std::mt19937 random{std::random_device{}()};
  std::shuffle(m_revealRank.begin(), m_revealRank.end(), random);
  return true;
}

std::vector<RECT> CZhuanChangMaterial::GetMosaicCells(int frameTime, int width, int height) {
  std::vector<RECT> cells;
  if (Dur <= 0 || !BuildMosaicPlan(width, height) || MasikSecond <= 0) return cells;
  // Widened before subtracting, and the product with the cell count below stays 64-bit too, so
  // long timelines do not overflow.
  const int64_t offset = static_cast<int64_t>(frameTime) - SPTime;
  if (offset < 1) return cells;
  const int n = MasikSecond;
  // Progress in cells. With 2040 cells and a Dur of 1000, 1 ms in gives 2.04, so step 2 has
  // uncovered two cells; 500 ms in gives step 1020, half of them.
  double exact = static_cast<double>(offset * n) / static_cast<double>(Dur);
  // The limit is tested before the conversion, so a frame time far past the end never makes a
  // double too large for int. The last step is n - 1, which leaves one cell covered from then on.
  int step = exact >= n - 1 ? n - 1 : std::max(0, static_cast<int>(exact));
  for (int c = 0; c < n; ++c) {
    if (m_revealRank[c] < step) continue;
    // Cells are numbered down the columns: with 34 rows, cell 35 is column 1, row 1, at (32, 32).
    int x = (c / YCnt) * kCellSize;
    int y = (c % YCnt) * kCellSize;
    // Edge cells are cut to the frame: at a height of 1080 the last row starts at 1056 and is 24
    // high. The plan is reused by width alone, so for a lower frame some rows may lie wholly below
    // it; their height is not positive and they are left out.
    int w = std::min(kCellSize, width - x);
    int h = std::min(kCellSize, height - y);
    if (w > 0 && h > 0) cells.push_back(RECT{x, y, x + w, y + h});
  }
  return cells;
}

void CZhuanChangMaterial::DrawMosaic(Gdiplus::Graphics* graphics, Gdiplus::Image* picture, int frameTime, int width,
                                     int height) {
  // The whole picture is scaled into each covered cell, not spread across them. Nothing is drawn
  // before the transition starts or when no plan can be built.
  for (const RECT& cell : GetMosaicCells(frameTime, width, height)) {
    graphics->DrawImage(picture, static_cast<Gdiplus::INT>(cell.left), static_cast<Gdiplus::INT>(cell.top),
                        static_cast<Gdiplus::INT>(cell.right - cell.left), static_cast<Gdiplus::INT>(cell.bottom - cell.top));
  }
}

// ---- reading by kind ----

std::unique_ptr<CMaterial> ReadMaterialJson(const Json::Value& object) {
  std::unique_ptr<CMaterial> m;
  // A missing "MatT" reads as 0 and so makes a video; only a number outside the known kinds
  // returns null, which the caller must check.
  switch (JsonInt(object, "MatT")) {
    case kMaterialVideo: m = std::make_unique<CVideoMaterial>(); break;
    case kMaterialAudio: m = std::make_unique<CAudioMaterial>(); break;
    case kMaterialPicture: m = std::make_unique<CPicMaterial>(); break;
    case kMaterialText: m = std::make_unique<CTextMaterial>(); break;
    // Both kinds share a class whose default constructor sets mosaic; ReadJson then puts the real
    // MatT in place.
    case kMaterialMosaic:
    case kMaterialFade: m = std::make_unique<CZhuanChangMaterial>(); break;
    default: return nullptr;
  }
  m->ReadJson(object);
  return m;
}

// The class of `to` picks the branch. Should `from` be of another class, the branch falls through
// to the base copy at the end, which takes over MatT but none of the fields special to the kind,
// so callers must pair like with like.
void AssignMaterialState(CMaterial& to, const CMaterial& from) {
  if (auto* text = dynamic_cast<CTextMaterial*>(&to)) {
    if (auto* source = dynamic_cast<const CTextMaterial*>(&from)) return text->Assign(*source);
  } else if (auto* transition = dynamic_cast<CZhuanChangMaterial*>(&to)) {
    if (auto* source = dynamic_cast<const CZhuanChangMaterial*>(&from)) return transition->Assign(*source);
  } else if (auto* av = dynamic_cast<CAVMaterial*>(&to)) {
    if (auto* source = dynamic_cast<const CAVMaterial*>(&from)) return av->Assign(*source);
  }
  to.CopyFrom(from);
}
