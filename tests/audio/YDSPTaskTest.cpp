#include "audio/dsp/YDSPTask.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

namespace {

// Records the worker's SSE control word and whether a denormal product came out as zero.
class ProbeTask : public YDSPTask {
public:
    unsigned controlWord = 0;
    float product = 1.0F;

protected:
    void RunSignalCode(YThreadPool&, YWorkerThread&) override {
        controlWord = _mm_getcsr();
        volatile float tiny = 1e-30F;
        volatile float factor = 1e-10F;
        product = tiny * factor;
    }
};

TEST(YDSPTask, WorkersRunSignalCodeWithDenormalsFlushed) {
    YThreadPool pool;
    pool.Create(false, 1);
    ProbeTask task;
    ASSERT_TRUE(pool.AddTask(&task, 2));
    task.WaitUntilIdle(false);
    EXPECT_EQ(task.controlWord & 0x8040u, 0x8040u);
    EXPECT_EQ(task.product, 0.0F);
    pool.Stop();
}

} // namespace
