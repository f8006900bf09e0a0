#pragma once

#include "family_workers.h"

namespace tesmora {

// A family's tables on the cores the process may use (ParallelFor,
// StreamInOrder).
const FamilyWorkers& CoreWorkers();

}  // namespace tesmora
