// The material library's start-up work. Any thread.
#pragma once

// Fills the material index once per configuration database ("LOADED_STATE" empty) from the
// save folder's picture and video-import folders and the subject material shipped in the
// program folder.
void ImportMaterialLibrary();
