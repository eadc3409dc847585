// The shared library is the sum of the subsystem libraries; this unit only gives it a body.
#include "core/entry.h"
