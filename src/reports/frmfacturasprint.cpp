#include "reports/frmfacturasprint.h"
