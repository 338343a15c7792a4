// CFramePipeline: what a player does to every picture before it is drawn or written: the
// mirrors, the rotation, the three adjustments, the conversion to 24-bit for the mark
// callback and the video effect. Holds the picture settings and the work buffers.
//
// The pipeline never changes the picture it is given: the first step that works in place
// copies it into a buffer of its own. A paused renderer hands the same pool slot again for
// every redraw, and a blank source hands its one still picture every time; both must come
// out the same each time.
//
// Mirror flags, as the interface names them (callers rely on this):
//   MirrorLeftRight (Tramino_SetVMirrorLeftRight) puts the rows in reverse order: the
//     picture turns upside down.
//   MirrorUpDown (Tramino_SetVMirrorUpDown) reverses every row: left and right change places.
// They apply in that order, before any rotation.
//
// Thread: the settings are set on the interface's thread and read per frame without a lock
// (a change takes effect at some next frame); the rotation is guarded by its own lock. The
// picture steps run on the one thread that processes the player's frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/Tramino.h"
#include "media/src/ImgConvert.h"
#include "media/src/Instance.h"
#include "media/src/effects/VideoEffects.h"

namespace tramino {

class CFramePipeline {
 public:
  // Quarter turns of the rotation; None also covers free angles (the rotator).
  enum class Turn { None = 0, Quarter = 1, Half = 2, ThreeQuarters = 3 };
  using MarkFn = std::function<void(int format, std::uint8_t* pixels, int bytes, int width, int height, int ptsMs)>;

  // Settings. Adjustments outside -100..100 are ignored.
  void SetEffect(int effect) { m_effect = effect; }
  int Effect() const { return m_effect; }
  void SetAdjustment(PictureSetting kind, int value);
  int Adjustment(PictureSetting kind) const;
  void SetMirrorLeftRight(bool on) { m_mirrorLeftRight = on; }
  bool MirrorLeftRight() const { return m_mirrorLeftRight; }
  void SetMirrorUpDown(bool on) { m_mirrorUpDown = on; }
  bool MirrorUpDown() const { return m_mirrorUpDown; }
  void SetEnableMark(bool on) { m_enableMark = on; }
  bool EnableMark() const { return m_enableMark; }
  // Any angle in degrees: a multiple of 90 turns by quarters, any other angle by that many
  // degrees (counter-clockwise for a positive angle) onto the background colour.
  void SetRotation(int degrees, COLORREF background);

  // Mirrors and rotation; info's size follows the picture.
  void Transform(FrameInfo& info, std::uint8_t*& picture, int& bytes);
  // Adjustments, then (with marking or an effect) the 24-bit conversion, the mark callback and
  // the effect. A failing conversion answers its code.
  int Finish(FrameInfo& info, std::uint8_t*& picture, int& bytes, bool renderMode, const MarkFn& mark);
  // Frees the work buffers and the converter (the player is stopping).
  void ReleaseWork();

 private:
  bool Owned(const std::uint8_t* picture) const;
  // Makes the picture one of the pipeline's own buffers (copying it when it is not).
  bool Own(std::uint8_t*& picture, int bytes);
  std::vector<std::uint8_t>& Spare(const std::uint8_t* picture);

  std::atomic<int> m_effect{0};
  std::atomic<int> m_lightness{0};
  std::atomic<int> m_contrast{0};
  std::atomic<int> m_saturation{0};
  std::atomic<bool> m_mirrorLeftRight{false};
  std::atomic<bool> m_mirrorUpDown{false};
  std::atomic<bool> m_enableMark{false};

  std::mutex m_rotationLock;
  // Guarded by m_rotationLock:
  Turn m_turn = Turn::None;
  CRotator m_rotator;

  // Used by the frame thread only:
  std::vector<std::uint8_t> m_bufferA;
  std::vector<std::uint8_t> m_bufferB;
  std::vector<std::uint8_t> m_rowScratch;
  std::unique_ptr<CImgConvert> m_toRgb;
};

}  // namespace tramino
