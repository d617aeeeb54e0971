#include "reports/fldextracto.h"
