#pragma once

#include "core/text/YString.h"
#include "gui/control/Forward.h"

class YSampleBuffer;

// Lets the user pick an audio file ("wav;rf64;yaf;aif;aiff;mp3;flac") in a file selection window
// and loads it into the buffer through the audio readers: true when a file was chosen and loaded.
// A file that does not load is reported ("Error loading file "{0}".") and gives false; the chosen
// path (when asked for) holds it all the same. An empty caption is "Load audio file", an empty
// name "LoadAudio"; the window opens where the last choice under its name was made.
bool ShowLoadAudioFileDialog(YControl* parent, YSampleBuffer* buffer, const YString& caption, const YString& name,
                             YString* chosenPath, const YString& rootPath);
