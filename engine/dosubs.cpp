#include "engine/dosubs.h"
