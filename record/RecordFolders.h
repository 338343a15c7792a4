// Where recordings go: below the save folder ("SAVE_PATH"), the video folder "Video" and in it
// the recorder's work folder "temp", which holds the segments of the recording in progress.
// Each is empty while no save folder is set, so that nobody deletes or fills a folder
// relative to wherever the program happens to run. Any thread.
#pragma once

#include <filesystem>

std::filesystem::path GetSaveFolder();
std::filesystem::path GetVideoFolder();
std::filesystem::path GetRecorderWorkFolder();
