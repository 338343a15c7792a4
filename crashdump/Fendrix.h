/* The crash-dump library libFendrix.so: after Fendrix_Init a crash of the loading process
 * (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP; a pure virtual call, an uncaught
 * exception and the C library's own checks end in abort()) writes the minidump
 * "<folder>/<guid>.dmp", prints "dump guid is <guid>\n" (or "dump failed\n") on standard output,
 * runs the caller's callback and ends the process by the signal's default action. A failed
 * dump passes the signal on to the handler that was in place before.
 *
 * The exports are meant for the loading program's start and end: they take no lock. Calls
 * before Fendrix_Init or after Fendrix_Uninit do nothing (Fendrix_WriteMinidump gives false).
 */
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FENDRIX_API __attribute__((visibility("default")))

/* Installs the handlers (on an alternate signal stack for the calling thread). False when the
 * library was already initialised once in this process, or when the handlers cannot be
 * installed. */
FENDRIX_API bool Fendrix_Init(void);
/* Creates the folder (one level, owner only; an existing one is fine) and makes it the dump
 * folder. UTF-8. "." until called. */
FENDRIX_API void Fendrix_SetDumpPath(const char* folder);
/* Stores the callback run after every dump; null removes it. Gives the callback back. */
FENDRIX_API intptr_t Fendrix_SetCallBack(int (*callback)(void));
/* Writes a dump of the running process now; the process goes on. True when it was written. */
FENDRIX_API bool Fendrix_WriteMinidump(void);
/* Puts the handlers that were in place before back. Fendrix_Init gives false from then on. */
FENDRIX_API void Fendrix_Uninit(void);

#ifdef __cplusplus
}
#endif
