#include "engine/io.h"
