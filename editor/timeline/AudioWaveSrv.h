// The waveform service of the advanced editor: one decoder per source file, known by its file
// key, decodes the file's first audio stream once, on a background thread, into a mono
// envelope of 2000 values a second (-127..127); a peak thread turns a span of it into one peak
// per pixel column for a material's waveform record. A complete envelope is kept in the cache
// folder ("<key>.wave") and read back for the same key instead of decoding again.
//
// The service lives as long as the editor page; callers reach it through GetAudioWaveSrv and
// do nothing while it is null. Destroying it stops and joins every thread first.
// Thread: requests come from the UI thread; the owner hears of new data through
// CLayerListWnd::PostWaveReady from the decoder's threads.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "editor/timeline/ClipWaveform.h"

class CLayerListWnd;

inline constexpr unsigned WM_WAVE_READY = 1074;  // WM_USER + 50

class CAudWaveDec {
 public:
  static constexpr int kRate = 2000;  // envelope values per second of sound

  CAudWaveDec(CLayerListWnd* owner, std::string path, std::string key, std::filesystem::path cacheFolder);
  virtual ~CAudWaveDec();
  CAudWaveDec(const CAudWaveDec&) = delete;
  CAudWaveDec& operator=(const CAudWaveDec&) = delete;

  // Starts the decode thread unless the file is decoded or decoding.
  void StartDecode();
  // Starts the peak thread for the request; ignored while one runs.
  void RequestPeaks(const std::shared_ptr<WavePeaks>& target, int start, int length, int width);

  bool IsDecoded() const { return m_decoded; }
  bool IsDecoding() const { return m_decoding; }
  bool IsPeakBusy() const { return m_peakBusy; }
  // Decoded milliseconds out of the stream's length (0 while unknown).
  int64_t GetDecodedMs() const { return m_decodedMs; }
  int64_t GetTotalMs() const { return m_totalMs; }
  std::vector<int8_t> CopyEnvelope() const;
  std::filesystem::path CachePath() const;

 private:
  void Decode(std::stop_token stop);
  bool ReadCache();
  void WriteCache() const;
  void ComputePeaks(std::stop_token stop, std::shared_ptr<WavePeaks> target, int start, int length, int width);
  void Notify();

  CLayerListWnd* m_owner;
  const std::string m_path;
  const std::string m_key;
  const std::filesystem::path m_cacheFolder;
  std::atomic<bool> m_decoded{false};
  std::atomic<bool> m_decoding{false};
  std::atomic<bool> m_peakBusy{false};
  std::atomic<int64_t> m_decodedMs{0};
  std::atomic<int64_t> m_totalMs{0};
  mutable std::shared_mutex m_envelopeLock;
  // Guarded by m_envelopeLock:
  std::vector<int8_t> m_envelope;
  std::mutex m_requestLock;
  // The threads go last, so that they are joined before anything they use is freed.
  std::jthread m_decodeThread;
  std::jthread m_peakThread;
};

class CAudioWaveSrv {
 public:
  // An empty cache folder means "waves" in the media cache folder.
  explicit CAudioWaveSrv(std::filesystem::path cacheFolder = {});
  virtual ~CAudioWaveSrv();
  CAudioWaveSrv(const CAudioWaveSrv&) = delete;
  CAudioWaveSrv& operator=(const CAudioWaveSrv&) = delete;

  // Makes sure the file has a decoder that is decoding or has decoded. Files that have no key
  // (missing, unreadable) are not decoded.
  int RequestWaveform(CLayerListWnd* owner, const std::string& path);
  void RequestPeaks(const std::string& path, const std::shared_ptr<WavePeaks>& target, int start, int length,
                    int width);
  // The decoder of the file as last requested; null when none.
  CAudWaveDec* FindDecoder(const std::string& path);
  size_t GetDecoderCount();

 private:
  std::filesystem::path m_cacheFolder;
  std::mutex m_lock;
  // Guarded by m_lock:
  CLayerListWnd* m_owner = nullptr;
  std::map<std::string, std::unique_ptr<CAudWaveDec>> m_decoders;  // by file key
  std::map<std::string, CAudWaveDec*> m_byPath;
};

// The service of the editor page of the moment; null while there is none.
CAudioWaveSrv* GetAudioWaveSrv();
void SetAudioWaveSrv(CAudioWaveSrv* service);

// The extension for the file's first audio stream when it is taken out as it is: ".mp3" for
// MPEG audio layer 2 or 3, ".m4a" for AAC and AC-3, ".wav" for WMA 1 and 2, "" otherwise and
// when the file cannot be read (logged).
std::string ProbeAudioStream(const std::string& path);
// The length in ms of the file's first audio stream; -1 when there is none or it is unknown.
int MeasureAudioLength(const std::string& path);
