#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>

// Runs a dialog the caller reads after it ends (its choices) modally and
// returns exec()'s result; the dialog stays the caller's, and is null when it
// went with its parent window while it was up (then the answer is Rejected).
template <typename Dialog> int runDialogKept(std::unique_ptr<Dialog> &dialog)
{
    const QPointer<QDialog> alive(dialog.get());
    const int result = dialog->exec();
    if (!alive) {
        (void)dialog.release();
        return QDialog::Rejected;
    }
    return result;
}

// Runs a window's dialog modally and returns exec()'s result. A dialog whose
// parent window goes while it is up (the main window closing, a signal) is
// deleted with it: then nothing is left to delete, and the answer is Rejected.
template <typename Dialog> int runDialog(std::unique_ptr<Dialog> dialog)
{
    return runDialogKept(dialog);
}
