#pragma once

// The host path conversion lives with the codecs, where the path text operations reach it too.
#include "core/codecs/HostPath.h"
