/*
 * Ties the release of the codec registry to a module's destruction.
 */
#include "system/YModule.h"

#include "core/codecs/YCodePage.h"

YModule::~YModule() { ycodec::ReleaseCodecRegistry(); }
