#include "system/YModule.h"

#include "core/YCodePage.h"

YModule::~YModule() { ycodec::ReleaseCodecRegistry(); }
