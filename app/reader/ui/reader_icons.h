#pragma once
// The icon sets live in the shared icon provider.
#include "core/ui/icons.h"
