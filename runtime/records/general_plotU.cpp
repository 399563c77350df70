// The plot records are plain data; this unit holds no code of its own.
#include "runtime/records/general_plotU.h"
