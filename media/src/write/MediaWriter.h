// CMediaWriter: encodes raw pictures and sound blocks and muxes them into one file (avi, mp4,
// flv or asf). The pushing threads encode; a writer thread of the object's own interleaves the
// encoded packets of both streams by time and writes them.
//
// Threads: Open and Close on the owner's thread, never while a push runs (stop the producers
// first). Video may be pushed from one thread and sound from another at the same time. The
// writer thread is the object's own. A full video queue (10 packets) makes the video pusher
// wait for the writer thread; sound never waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "media/Tramino.h"
#include "media/src/ImgConvert.h"
#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

// Values of the interface's ContainerType; anything else writes avi.
enum class ContainerType : int { Avi = 0, Mp4 = 1, Flv = 2, Asf = 3, FlvH264 = 4 };

class CMediaWriter {
 public:
  // Whether a video push also makes silent sound up to the picture's time (for timelines
  // whose stretches without sound would otherwise leave the sound stream short).
  enum class FillSilence { No, Yes };
  // How the chroma planes of planar YUV 4:2:0 pictures are ordered: the engine's decoders hand
  // out V before U; converted pictures are written in that order too when asked.
  enum class Chroma { UV, VU };
  // Finish: flush the encoders and write everything queued. Abort: drop what is queued.
  enum class CloseMode { Finish, Abort };

  explicit CMediaWriter(CImgConvert::Stretch stretch = CImgConvert::Stretch::Keep);
  ~CMediaWriter();  // closes with Abort
  CMediaWriter(const CMediaWriter&) = delete;
  CMediaWriter& operator=(const CMediaWriter&) = delete;

  // Opens path for writing and starts the writer thread. containerType is a ContainerType
  // value; quality 0..100 sets the quantiser range; bitRate below 1 asks for the computed one.
  // Codes: 1 FFmpeg object not made, 8 thread, 10 disk full, 11 file not opened, 12 other write
  // error, 18 no encoder, 20 encoder not opened. On failure nothing stays open and a file it
  // created is removed.
  int Open(int containerType, int width, int height, int fps, int quality, const std::filesystem::path& path,
           int bitRate, bool withAudio) {
    return Open(containerType, width, height, AVRational{fps, 1}, quality, path, bitRate, withAudio);
  }
  // The same at a picture rate that need not be whole (30000/1001): the stream's time base is
  // one picture at that rate, so pictures land on it evenly spaced.
  int Open(int containerType, int width, int height, AVRational rate, int quality, const std::filesystem::path& path,
           int bitRate, bool withAudio);

  // Sound when data is null and bytes > 0 (one frame of silence) or when info.format is the
  // sound format: exactly one encoder frame (GetAudioFormat) in the encoder's format, planes
  // one after another. Otherwise a picture of info.format, info.width x info.height in bytes.
  // Codes: 2 bad picture, 5 stream not open, 21 encoding failed, and 10 or 12 once the writer
  // thread has failed to write (the producer should stop then).
  int PushFrame(const FrameInfo& info, const std::uint8_t* data, int bytes, FillSilence fill, Chroma chroma);

  // The open sound encoder's format (interface sample format code); false without sound.
  bool GetAudioFormat(int* sampleFormat, int* channels, int* sampleRate, int* frameSamples) const;

  // Ends the writer thread and finishes the file. 0, or 10/12 when writing failed: then the
  // file is kept when it could still be finished (it plays up to where writing stopped), and
  // removed otherwise. Closing a closed writer answers 0.
  int Close(CloseMode mode);

  // Sound blocks arrive in this interface sample format (same channels, rate and block size)
  // and are converted to the encoder's. Set after Open; Close forgets it.
  int SetAudioInputFormat(int sampleFormat);

  // Sound timestamps from the running sample count instead of the pushed times (for sound that
  // arrives without gaps, as from a microphone). Set after Open.
  void SetAudioPtsFromSamples(bool on) { m_audioPtsFromSamples = on; }
  // Every packet goes to the file as soon as it is written, not when the I/O buffer fills: a
  // live recording whose process is killed keeps all but its last moments (a still screen
  // fills the buffer only every few seconds). Survives Close and Open.
  void SetFlushEachPacket(bool on) { m_flushEachPacket = on; }
  // Drops pictures that come sooner than ms after the last one kept (0: keep all). The first
  // picture after this call is kept. Survives Close and Open.
  void SetMinFrameInterval(int ms);

  bool IsOpen() const { return m_output != nullptr; }

 private:
  struct QueuedPacket {
    std::int32_t keyMs = 0;
    Packet packet;  // its own reference to the data
  };
  struct WriterStream;
  struct PacketQueue {
    std::mutex lock;
    // Guarded by lock:
    std::deque<QueuedPacket> entries;
  };

  int OpenLocked(int containerType, int width, int height, AVRational rate, int quality,
                 const std::filesystem::path& path, int bitRate, bool withAudio);
  int AddVideoStream(const AVOutputFormat* format, const AVCodec* codec, const char* preset, int width, int height,
                     AVRational rate, int quality, int bitRate);
  int AddAudioStream(const AVOutputFormat* format, const AVCodec* codec);
  int PushVideo(const FrameInfo& info, const std::uint8_t* data, int bytes, Chroma chroma);
  int PushAudio(const FrameInfo& info, const std::uint8_t* data, int bytes);
  int EncodeAudioLocked(std::int64_t ptsMs, const std::uint8_t* data, int bytes);
  // Silence from the end of the sound written so far up to untilMs, for a picture at pictureMs.
  void FillSilenceUpTo(std::int64_t pictureMs, std::int64_t untilMs);
  // Sends frame (null: flush) and queues every packet that comes out.
  int Encode(WriterStream& stream, AVFrame* frame, PacketQueue& queue, bool waitForRoom);
  void WriterLoop(std::stop_token stop);
  bool WritePacket(PacketQueue& queue);
  void RecordWriteError(int averror);
  void CloseLocked(CloseMode mode);
  void ReleaseAll();

  const CImgConvert::Stretch m_stretch;
  bool m_audioPtsFromSamples = false;
  std::atomic<bool> m_flushEachPacket{false};  // read on the writer thread
  // Frame thinning; both survive Close.
  int m_minFrameIntervalMs = 0;
  std::int64_t m_accumulatedMs = 0;

  std::mutex m_writerLock;  // Open and Close
  AVFormatContext* m_output = nullptr;  // owned; freed in ReleaseAll
  bool m_headerWritten = false;
  bool m_createdFile = false;
  std::filesystem::path m_path;
  std::unique_ptr<WriterStream> m_video;
  std::unique_ptr<WriterStream> m_audio;
  std::unique_ptr<CImgConvert> m_converter;

  // Sound encoder's format; m_sampleFormat -1 = no sound stream.
  int m_sampleFormat = -1;
  int m_sampleRate = 0;
  int m_channels = 0;
  int m_frameSamples = 0;
  std::vector<std::uint8_t> m_silence;
  // Guarded by m_audioPushLock: the input format when it is not the encoder's (-1), and the
  // converter and buffer that turn one block into the encoder's format.
  int m_inputSampleFormat = -1;
  Resampler m_inputConverter;
  std::vector<std::uint8_t> m_converted;

  std::mutex m_videoPushLock;  // one video pusher at a time
  std::mutex m_audioPushLock;  // the sound pusher and the silence generator
  std::atomic<bool> m_closing{false};
  std::atomic<bool> m_abort{false};
  // The first failed write (an FFmpeg error), 0 while writing works.
  std::atomic<int> m_writeError{0};
  PacketQueue m_videoQueue;
  PacketQueue m_audioQueue;
  std::jthread m_thread;
};

}  // namespace tramino
