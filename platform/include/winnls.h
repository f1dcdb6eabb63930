// Code pages and locale information.
#pragma once
#include "windef.h"
#include "k32/strings.h"
