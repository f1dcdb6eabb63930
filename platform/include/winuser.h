// Window-manager services; for now the text helpers and resource loaders the package uses.
#pragma once
#include "windef.h"
#include "k32/strings.h"
#include "k32/resources.h"
