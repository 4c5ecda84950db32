#pragma once

// The XML classes, for headers that only pass them by reference or pointer.

class YStreamWriteBuffer;
