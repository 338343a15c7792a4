// The material library: the index of pictures, imported videos and shipped materials that the
// material lists show. Any thread.
#pragma once

// Fills the material index once ("LOADED_STATE" empty) from the picture, video-import and
// shipped material folders. The index is not built by this program yet: the call only says so
// in the log and leaves "LOADED_STATE" empty, so that the first version that builds it does.
void ImportMaterialLibrary();
