#pragma once

// The system classes, for headers that only pass them by reference or pointer.

class YStream;
class YMemoryStream;
class YZLIBStream;
class YFileStream;
class YStdioStream;
class YMappedFileStream;
