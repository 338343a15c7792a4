// The waveform shown inside one audio or video block: which part of which file it shows, at
// what volume, and whether its envelope was asked for. The envelope itself belongs to the
// waveform service; a record only names the part it draws.
// Thread: the UI thread.
#pragma once

#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CLayerListWnd;
class CDC;

class ClipWaveform {
 public:
  ClipWaveform(CLayerListWnd* owner, std::string path, int sourceStart, int length)
      : m_owner(owner), m_path(std::move(path)), m_sourceStart(sourceStart), m_length(length) {}

  CLayerListWnd* GetOwner() const { return m_owner; }
  const std::string& GetPath() const { return m_path; }
  int GetSourceStart() const { return m_sourceStart; }
  int GetLength() const { return m_length; }
  void SetSourceStart(int ms) { m_sourceStart = ms; }
  void SetLength(int ms) { m_length = ms; }
  int GetVolume() const { return m_volume; }
  void SetVolume(int volume) { m_volume = volume; }
  bool IsRequested() const { return m_requested; }
  void SetRequested(bool requested) { m_requested = requested; }

  // Draws the envelope over the block, limited to the visible part; nothing while the
  // service has no envelope for the file.
  void Draw(CDC* dc, const RECT& block, const RECT& visible) const;

 private:
  CLayerListWnd* m_owner;
  std::string m_path;
  int m_sourceStart;
  int m_length;
  int m_volume = 50;
  bool m_requested = false;
};
