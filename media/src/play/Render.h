// CRender: shows one clip of a player in a window and plays its sound. A drawing thread takes
// the clip's pictures from its decoder (which passes each through the player's pipeline),
// hands them to the window's video surface, feeds the sound of the same span (mixed with the
// player's audio tracks) to a CSoundOut, and waits out each picture's duration. While the
// drawing thread is not running (paused, finished), a paint or resize of the window redraws
// the current picture. When the clip runs out, the player is told on a thread of the
// renderer's own, which Stop joins: the notice never reaches a renderer that is gone.
//
// A sound file has no pictures: its sound chunks take their place on the drawing thread, and
// the window shows nothing.
//
// There is one drawing path: planar YUV pictures go to the surface as they are, packed RGB
// ones as BGRA; the window scales them on its own thread.
//
// Threads: the player's caller (Start, Stop, Pause, Refresh, captures), the drawing thread,
// the window's event thread (redraws) and the notify thread. m_lock serialises drawing,
// starting and capturing. Lock order: m_lock before the clip's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "media/Tramino.h"
#include "media/src/ImgConvert.h"

namespace tramino {

class AudioTrackReader;
class CClip;
class CSoundOut;

// Draws pictures into the surface of one window.
class CDrawView {
 public:
  explicit CDrawView(HWND window) : m_window(window) {}
  void SetSourceRect(int width, int height);
  void SetUseGdi(bool on) { m_useGdi = on; }
  // Nothing for an unknown format, no data or a window without a surface.
  void Draw(int format, int width, int height, const std::uint8_t* data, int bytes);

 private:
  HWND m_window;
  int m_sourceWidth = 0;  // 0: the whole picture
  int m_sourceHeight = 0;
  bool m_useGdi = false;  // kept for the interface; there is one drawing path
  CImgConvert m_toBgra{CImgConvert::Stretch::Never};
};

class CRender {
 public:
  // (result, user, cancelled): the clip ended (0) or could not go on. cancelled turns true
  // when the renderer is being stopped: a handler that waits must give up then.
  using EndCallback = void (*)(int result, void* user, const std::atomic<bool>& cancelled);

  CRender(EndCallback onEnd, void* user);
  ~CRender();
  CRender(const CRender&) = delete;
  CRender& operator=(const CRender&) = delete;

  // Shows clip from startPosMs: paused draws one picture and starts no thread. trackOffsetMs
  // is where the clip begins on the timeline, where the tracks' sound is read.
  int Start(HWND window, CClip* clip, int startPosMs, bool paused, std::vector<AudioTrackReader*> tracks,
            int trackOffsetMs);
  void Stop(int flag);
  int Pause(bool on);
  // Redraws the current picture when the drawing thread is not running.
  int Refresh();
  int SetSourceRect(int width, int height);
  void SetUseGdi(bool on);
  int GetCurrentPts(int* ms) const;
  bool IsDrawing() const { return m_drawing; }
  // The picture at the front of the clip's pool, processed, in a new byte array.
  int CaptureCurrentFrame(FrameInfo* info, void** buffer, std::int32_t* bytes);

 private:
  int Init(HWND window, CClip* clip, int startPosMs, std::vector<AudioTrackReader*> tracks, int trackOffsetMs);
  // Reads and draws the next picture (advance) or the current one again. On the end (or a
  // failure) *ended is set and the answer is false.
  bool DrawOneFrame(int* durationMs, bool advance, bool* ended);
  void PlaySound(int ptsMs, int durationMs);
  // A source without pictures: the next chunk takes the place of the next picture. Without a
  // sound output *durationMs is the chunk's length, which the drawing thread waits out.
  bool PlayOneChunk(int* durationMs, bool advance, bool* ended);
  // Mixes the player's audio tracks into a chunk of the clip's sound at the clip's time ptsMs.
  void MixTracks(int ptsMs, std::uint8_t* chunk, int bytes);
  int StartDrawFrame();
  void StopDrawFrame();
  void DrawLoop();
  void NotifyEnd(int result);
  void JoinNotify();
  static void OnWindowEvent(HWND window, int event);
  void RedrawForWindow();

  EndCallback m_onEnd;
  void* m_endUser;

  std::recursive_mutex m_lock;
  // Guarded by m_lock:
  HWND m_window = nullptr;
  bool m_useGdi = false;
  bool m_catchUp = false;
  bool m_hasAudio = false;
  bool m_soundOnly = false;  // the clip is a sound file: no pictures, its sound paces the thread
  CClip* m_clip = nullptr;
  std::vector<AudioTrackReader*> m_tracks;
  int m_trackOffsetMs = 0;
  std::unique_ptr<CDrawView> m_view;
  std::unique_ptr<CSoundOut> m_soundOut;
  bool m_shownUnreleased = false;  // the pool slot on screen is still the reader's

  std::atomic<CClip*> m_activeClip{nullptr};  // m_clip, readable without m_lock
  std::atomic<bool> m_paused{false};
  std::atomic<bool> m_stopped{true};
  std::atomic<bool> m_drawing{false};
  std::atomic<int> m_currentPtsMs{0};
  std::atomic<int> m_lastResult{0};

  // The drawing thread sleeps out each picture here; Stop wakes it.
  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_wakeUp = false;  // guarded by m_wakeLock
  std::jthread m_drawThread;
  std::jthread m_notifyThread;
};

}  // namespace tramino
