// The digest kernels: name, routine type and the rule that picks each level's build (see
// YKernelList.h). The AVX-512 level runs the AVX2 build. No include guard, includes nothing.

KW_KERNEL(MD5OfMessages, MD5OfMessagesRoutine, Avx2AtLevelNine)
KW_KERNEL(Adler32, Adler32Routine, Avx2AtLevelNine)
KW_KERNEL(Crc32, Crc32Routine, Avx2AtLevelNine)
