#pragma once

// The system classes, for headers that only pass them by reference or pointer.

class YLightSemaphore;
class YSemaphore;
class YReadWriteLock;
class YEventTarget;
class YEventBase;
class YPendingEventOwner;
class YKeyEvent;
class YThread;
class YTask;
class YTaskQueue;
class YWorkerThread;
class YThreadPool;
class YParaObject;
class YSizeStream;
class YHexStream;
class YBZIP2Stream;
class YHashStream;
class YMD5Stream;
class YFileStream;
class YStdioStream;
class YMappedFileStream;
class YSystem;
class YModule;
