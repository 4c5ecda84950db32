#pragma once

// The system classes, for headers that only pass them by reference or pointer.

class YStream;
class YProgressSink;
class YMemoryStream;
class YSizeStream;
class YHexStream;
class YZLIBStream;
