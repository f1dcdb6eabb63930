// placeholder: filled by its area
#pragma once
#include "../windef.h"
