/*
 * Defines the four per-layer logging categories that the header declares.
 */
#include "domain/Logging.h"

Q_LOGGING_CATEGORY(lcDomain, "pbx.domain")
Q_LOGGING_CATEGORY(lcStorage, "pbx.storage")
Q_LOGGING_CATEGORY(lcWindows, "pbx.windows")
Q_LOGGING_CATEGORY(lcApp, "pbx.app")
