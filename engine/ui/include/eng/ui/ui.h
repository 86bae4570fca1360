#pragma once
// The interface widgets and the system that clicks them.
#include "eng/ui/accessible.h"
#include "eng/ui/canvas.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/ui_system.h"
#include "eng/ui/widgets.h"
