#include "engine/putchr.h"
