/*
 * Holds the state of one progress bar between the thread that runs the plan and the one that
 * displays it. The setters change single fields under one mutex and Snapshot copies them all under
 * the same mutex, so a reader never sees a half-written string.
 */
#include "gang/StationProgress.h"

namespace kvw {

void StationProgress::SetRange(uint16_t maximum)
{
    std::lock_guard lock(mutex_);
    now_.maximum = maximum;
}

void StationProgress::SetStep(int step)
{
    std::lock_guard lock(mutex_);
    step_ = step;
}

void StationProgress::SetPos(int position)
{
    std::lock_guard lock(mutex_);
    now_.position = position;
}

void StationProgress::StepIt()
{
    std::lock_guard lock(mutex_);
    // Like the bar control, stepping past the end starts again from zero.
    now_.position += step_;
    // Reaching the maximum is not yet past it: with maximum 4 and step 1, position 4 stays, and
    // the next step gives 0.
    if (now_.position > now_.maximum)
        now_.position = 0;
}

void StationProgress::SetText(const std::string& text)
{
    std::lock_guard lock(mutex_);
    now_.text = text;
}

void StationProgress::Show()
{
    std::lock_guard lock(mutex_);
    now_.shown = true;
}

void StationProgress::Hide()
{
    std::lock_guard lock(mutex_);
    now_.shown = false;
}

void StationProgress::BeginRun()
{
    std::lock_guard lock(mutex_);
    // This clears text, range and the shown flag too; step_ lies outside now_ and keeps its value.
    now_ = {};
}

void StationProgress::NoteStep(const std::string& step)
{
    std::lock_guard lock(mutex_);
    now_.step = step;
}

void StationProgress::NoteFirmware(const std::string& version)
{
    std::lock_guard lock(mutex_);
    now_.firmwareVersion = version;
}

void StationProgress::NoteSerial(uint64_t serial)
{
    std::lock_guard lock(mutex_);
    now_.serial = serial;
}

ProgressSnapshot StationProgress::Snapshot() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

} // namespace kvw
