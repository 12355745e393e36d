#pragma once

#include <QLoggingCategory>

// One logging category per layer. Failures are reported to the user in the
// program's own words; the reason behind them goes here, to standard error.
// Never log the data file's password, nor an entry's content at warning level.
Q_DECLARE_LOGGING_CATEGORY(lcDomain)
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
Q_DECLARE_LOGGING_CATEGORY(lcWindows)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
