// The export runner offered to the media library's simple-edit jobs.
// Thread: the UI thread.
#pragma once

// Registers the runner with the media library (once; later calls change nothing).
void InstallEditJobService();
