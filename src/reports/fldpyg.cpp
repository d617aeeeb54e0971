// The profit-and-loss page and dialog are built by their twins' code (fldbalsit.cpp).
#include "reports/fldpyg.h"
