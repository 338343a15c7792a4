/* A C program that uses the engine's interface: the header must be plain C, the library
 * must link without C++ on the caller's side, and the functions that need no instance must
 * work from here. */
#include <stdio.h>
#include <string.h>

#include "media/Tramino.h"

static int failures = 0;

static void Expect(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

int main(void) {
  char digest[64] = "key:";
  int32_t ms = 1001;
  int64_t longMs = 3;
  void* player = NULL;
  FrameInfo info;

  Tramino_StrTransTo32ByteMd5("abc", digest);
  Expect(strcmp(digest, "key:900150983CD24FB0D6963F7D28E17F72") == 0, "MD5 of abc appended");

  Tramino_CcTime2FfTime(TRAMINO_SPEED_QUARTER, &ms);
  Expect(ms == 250, "timeline to source time at x1/4");
  Tramino_FfTime2CcTimeX(TRAMINO_SPEED_QUARTER, &longMs);
  Expect(longMs == 12, "64-bit source to timeline time");

  Expect(sizeof(FrameInfo) == 28, "FrameInfo is 28 bytes");
  memset(&info, 0, sizeof info);
  info.width = 320;
  Expect(info.sampleFormat == 0 && info.channels == 320, "picture and sound facts share their place");

  Expect(Tramino_GetNewInstance(TRAMINO_PLAYER, &player) == TRAMINO_E_NOT_STARTED, "instances need a start");
  Expect(Tramino_InitLib() == TRAMINO_OK, "start");
  Expect(Tramino_GetNewInstance(TRAMINO_PLAYER, &player) == TRAMINO_OK && player != NULL, "new player");
  Expect(Tramino_FreeInstance(&player) == TRAMINO_OK && player == NULL, "free player");
  Tramino_FiniLib();
  return failures == 0 ? 0 : 1;
}
