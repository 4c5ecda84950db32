/*
 * Sets the running thread's denormal mode, then hands control to the subclass's signal code.
 */
#include "audio/dsp/YDSPTask.h"

#include "platform/InstructionLevel.h"

void YDSPTask::Run(YThreadPool& pool, YWorkerThread& worker) {
    platform::SetDenormalsToZeroForThread();
    RunSignalCode(pool, worker);
}
