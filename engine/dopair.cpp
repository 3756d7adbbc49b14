#include "engine/dopair.h"
