// The dialog framework: a small layer over the Win32 API with the classes
// a dialog application needs.
#pragma once

#include "gui/framework/app.h"
#include "gui/framework/controls.h"
#include "gui/framework/ddx.h"
#include "gui/framework/dialog.h"
#include "gui/framework/menu.h"
#include "gui/framework/message_map.h"
#include "gui/framework/paint_dc.h"
#include "gui/framework/win_string.h"
#include "gui/framework/wnd.h"
