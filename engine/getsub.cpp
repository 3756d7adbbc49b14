#include "engine/getsub.h"
