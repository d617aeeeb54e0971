#include "reports/frmbalances.h"
