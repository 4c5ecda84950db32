#pragma once

// The network classes, for headers that only pass them by reference or pointer.

struct YNetAddress;
class YSocketStream;
class YTCPClientStream;
class YHTTPHeaderList;
class YHTTPStream;
class YNetworkSettings;
