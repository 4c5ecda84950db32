#pragma once

// The audio classes, for headers that only pass them by reference or pointer.

class YSampleBuffer;
class YCustomChunkList;
class YWAVReader;
struct YScratchBufferNode;
class YLogFrequencyMapper;
class YSpectrogramParameters;
class YSpectrogramTask;
