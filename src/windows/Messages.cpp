/*
 * Builds each shared message from the header's constants and shows it through Mmsg, so the windows
 * use the same wording when they ask or tell the user something.
 */
#include "windows/Messages.h"

#include "widgets/MessageDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace Messages {

bool confirmDelete(QWidget *parent, const QString &entry)
{
    // The entry by name: a search may have scrolled the list since it was chosen.
    return Mmsg(entry.trimmed().isEmpty() ? ConfirmDelete : entry + u'\n' + ConfirmDelete,
                MessageButtons::OKCancel, parent)
           == MessageButton::OK;
}

// Done returns without a word. Changed and Gone each show their own text, and Failed leaves the
// switch to reach the save-failure message after it.
void tellNotDone(ChangeResult result, QWidget *parent)
{
    switch (result) {
    case ChangeResult::Done:
        return;
    case ChangeResult::Changed:
        Mmsg(EntryChanged, MessageButtons::OK, parent);
        return;
    case ChangeResult::Gone:
        Mmsg(EntryGone, MessageButtons::OK, parent);
        return;
    case ChangeResult::Failed:
        break;
    }
    Mmsg(SaveFailed, MessageButtons::OK, parent);
}

QString changedElsewhere(const QStringList &names)
{
    // An empty list gives an empty string, so a caller can append the result without testing it
    // first.
    if (names.isEmpty())
        return {};
    return QStringLiteral("שונו בתוכנה אחרת: ") + names.join(QStringLiteral(", ")) + u'\n';
}

QString askPdfPath(QWidget *parent)
{
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("שמירה כ-PDF"), QDir::homePath(),
                                                QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return {};
    // A typed name "report" becomes "report.pdf", while "report.PDF" is kept as typed because the
    // suffix test ignores case.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0) {
        path += QStringLiteral(".pdf");
        // The dialog asked about the name typed, not this one.
        if (QFileInfo::exists(path)
            && Mmsg(QStringLiteral("הקובץ ") + QDir::toNativeSeparators(path)
                        + QStringLiteral(" קיים. להחליף אותו?"),
                    MessageButtons::OKCancel, parent)
                   != MessageButton::OK)
            return {};
    }
    return path;
}
} // namespace Messages
