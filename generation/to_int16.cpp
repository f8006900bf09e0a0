#include "to_int16.h"

#include "run_error.h"

namespace tesmora {

void RaiseOverflow() { throw RunError::Overflow(); }

}  // namespace tesmora
