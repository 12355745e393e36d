#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

// Runs a window's dialog modally and returns exec()'s result. A dialog whose
// parent window goes while it is up (the main window closing, a signal) is
// deleted with it: then nothing is left to delete, and the answer is Rejected.
template <typename Dialog> int runDialog(std::unique_ptr<Dialog> dialog)
{
    const QPointer<QDialog> alive(dialog.get());
    const int result = dialog->exec();
    if (!alive) {
        (void)dialog.release();
        return QDialog::Rejected;
    }
    return result;
}
