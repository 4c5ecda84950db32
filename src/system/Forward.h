#pragma once

// The system classes, for headers that only pass them by reference or pointer.

class YStream;
class YMemoryStream;
class YZLIBStream;
class YBZIP2Stream;
class YHashStream;
class YMD5Stream;
