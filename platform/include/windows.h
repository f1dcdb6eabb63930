// The platform layer's umbrella header, included by the package as it would include the
// system's. It declares only what the package uses.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "winbase.h"
#include "winnls.h"
#include "winuser.h"
#include "winreg.h"
#include "wingdi.h"
#include "winver.h"
