// audio_tool load FILE: loads the file into a sample buffer and exits (0, or 1 with the message).
// audio_tool flac IN OUT: loads IN and writes it as FLAC to OUT.

#include "audio/buffer/YSampleBuffer.h"
#include "core/YException.h"
#include "system/streams/YFileStream.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: audio_tool load FILE | audio_tool flac IN OUT\n");
        return 2;
    }
    try {
        YSampleBuffer buffer;
        buffer.LoadFile(YString::FromCString(argv[2]));
        if (std::strcmp(argv[1], "flac") == 0 && argc > 3) {
            YFileStream out(YString::FromCString(argv[3]), YFileStream::kWrite | YFileStream::kCreate);
            buffer.SaveFLAC(out);
            out.Close();
        }
    } catch (const YException&) {
        std::fprintf(stderr, "audio_tool: the file could not be handled\n");
        return 1;
    }
    return 0;
}
