#include "engine/intio.h"
