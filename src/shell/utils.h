// The shared utility functions in one include, for the pages and for the
// script engine's registration of them by name.
#pragma once

#include "shell/datefuncs.h"
#include "shell/filefuncs.h"
#include "shell/idcheck.h"
#include "shell/smallfuncs.h"
#include "shell/typedtext.h"
