#pragma once

#include <cstdint>
#include <vector>

#include "generate_tables.h"

namespace tesmora {

// Passes every pulse of one run on to each of several observers, so the
// report and the header are made in the same pass as the files.
class PulseFanOut : public PulseObserver {
public:
    void Add(PulseObserver& observer) { observers_.push_back(&observer); }
    // Each observer that other holds now, rather than other itself: one
    // call less for every pulse.
    void AddEach(const PulseFanOut& other) {
        observers_.insert(observers_.end(), other.observers_.begin(), other.observers_.end());
    }
    bool Empty() const { return observers_.empty(); }

    void Start(const TableInputs& inputs) override {
        for (PulseObserver* observer : observers_) observer->Start(inputs);
    }
    void Pulse(std::int16_t i, double seconds, std::int16_t width) override {
        for (PulseObserver* observer : observers_) observer->Pulse(i, seconds, width);
    }

    bool UsesSeconds() const override {
        for (const PulseObserver* observer : observers_) {
            if (observer->UsesSeconds()) return true;
        }
        return false;
    }

private:
    std::vector<PulseObserver*> observers_;
};

}  // namespace tesmora
