/*
 * Runs loading frame steps while the form's state is a loading one and parks otherwise; Stop
 * resumes after terminating so a parked thread wakes to see termination.
 */
#include "shell/thread/TWaitThread.h"

#include "shell/form/TGameForm.h"

bool TWaitThread::Loading() const
{
    return IsLoadingState(form_.GetState());
}

void TWaitThread::Stop()
{
    Terminate();
    Resume();
}

void TWaitThread::Execute()
{
    while (!Terminated()) {
        while (!Terminated() && Loading())
            form_.LoadingFrameStep();
        if (!Terminated())
            Suspend();
    }
}
