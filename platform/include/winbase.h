// Kernel services: memory, errors, threads and synchronisation, files and paths, profile
// files, modules and resources, processes and system information.
#pragma once

#include "windef.h"
#include "winerror.h"
#include "k32/error.h"
#include "k32/errmsg.h"
#include "k32/handle.h"
#include "k32/memory.h"
#include "k32/strings.h"
#include "k32/sync.h"
#include "k32/files.h"
#include "k32/profile.h"
#include "k32/modules.h"
#include "k32/resources.h"
#include "k32/process.h"
#include "k32/sysinfo.h"
