#include "reports/frmdiarioprint.h"
