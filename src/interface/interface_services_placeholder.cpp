#include "interface/interface_services.h"
