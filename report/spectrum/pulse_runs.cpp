#include "pulse_runs.h"

namespace tesmora {

PulseRuns::PulseRuns(OddHarmonics& target, double toAngle, double slotSeconds)
    : target_(&target), toAngle_(toAngle), slot_(slotSeconds) {}

void PulseRuns::AddOne(const Pulse& p) {
    target_->AddPulse(p.start * toAngle_, (p.start + p.width) * toAngle_, p.height);
}

void PulseRuns::Add(int slot, double startSeconds, double widthSeconds, double height) {
    if (height == 0 || !(widthSeconds > 0)) {
        Flush();
        return;
    }
    const Pulse p{startSeconds, widthSeconds, height};
    if (count_ > 0 && slot == lastSlot_ + 1 && widthSeconds == first_[0].width && height == first_[0].height) {
        if (count_ < MinRun) first_[static_cast<std::size_t>(count_)] = p;
        ++count_;
        lastSlot_ = slot;
        return;
    }
    Flush();
    first_[0] = p;
    count_ = 1;
    lastSlot_ = slot;
}

void PulseRuns::Flush() {
    if (count_ >= MinRun) {
        const Pulse& p = first_[0];
        target_->AddRun(p.start * toAngle_, p.width * toAngle_, slot_ * toAngle_, count_, p.height);
    } else {
        for (int k = 0; k < count_; ++k) AddOne(first_[static_cast<std::size_t>(k)]);
    }
    count_ = 0;
}

}  // namespace tesmora
