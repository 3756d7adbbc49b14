#include "engine/getchr.h"
